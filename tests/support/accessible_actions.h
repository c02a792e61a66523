#pragma once

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QWidget>
#include <gtest/gtest.h>

namespace vorlen::test {

// Runs a control's accessible action as a screen reader does (a switch's or check box's Toggle calls
// toggle(), which emits toggled but not clicked).
inline void doAccessibleAction(QWidget* control, const QString& action)
{
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(control);
    ASSERT_NE(accessible, nullptr);
    QAccessibleActionInterface* actions = accessible->actionInterface();
    ASSERT_NE(actions, nullptr);
    ASSERT_TRUE(actions->actionNames().contains(action)) << actions->actionNames().join(u',').toStdString();
    actions->doAction(action);
}

inline void toggleAsAssistiveTechnology(QWidget* control)
{
    doAccessibleAction(control, QAccessibleActionInterface::toggleAction());
}

} // namespace vorlen::test
