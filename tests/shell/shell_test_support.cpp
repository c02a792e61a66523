/*
 * Shared helpers that register the app's fonts, build a meeting and act on widgets as a mouse or a
 * screen reader would.
 */
#include "shell_test_support.h"

#include "vorlen_client/resources/vorlen_fonts.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QTest>
#include <QWidget>
#include <QWindow>
#include <gtest/gtest.h>

namespace vorlen::test {

void useAppFonts()
{
    registerVorlenFonts();
}

Meeting meetingWith(const QString& id, qint64 updatedAt, qint64 durationMs, MeetingStatus status)
{
    Meeting meeting;
    meeting.id = id;
    meeting.displayName = QStringLiteral("Meeting ") + id;
    // Independent of the duration: an update time of 10'000'000 gives a start and a creation time
    // of 6'400'000.
    meeting.start = updatedAt - 3'600'000;
    meeting.createdAt = meeting.start;
    meeting.updatedAt = updatedAt;
    meeting.durationMs = durationMs;
    meeting.status = status;
    return meeting;
}

void click(QWidget* widget, QPoint at)
{
    // The point (-1, -1) is the mark for "no point given", so it cannot be used as a real
    // position.
    QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier,
                      at == QPoint(-1, -1) ? widget->rect().center() : at);
}

void clickInWindow(QWidget* widget, QPoint at)
{
    QWidget* window = widget->window();
    // The window needs a native handle, so it must have been shown before this is called.
    QTest::mouseClick(window->windowHandle(), Qt::LeftButton, Qt::NoModifier, widget->mapTo(window, at));
}

void toggleAsAssistiveTechnology(QWidget* control)
{
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(control);
    // A failed ASSERT leaves only this helper; the calling test goes on.
    ASSERT_NE(accessible, nullptr);
    QAccessibleActionInterface* actions = accessible->actionInterface();
    ASSERT_NE(actions, nullptr);
    const QString toggle = QAccessibleActionInterface::toggleAction();
    ASSERT_TRUE(actions->actionNames().contains(toggle)) << actions->actionNames().join(u',').toStdString();
    actions->doAction(toggle);
}

} // namespace vorlen::test
