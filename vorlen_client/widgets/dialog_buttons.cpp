/*
 * Builds two parentless buttons, tags each with a theme role and puts them in a row that is
 * returned with pointers to both. The caller must add the row to a widget's layout, which gives
 * the buttons their parent.
 */
#include "vorlen_client/widgets/dialog_buttons.h"

#include "vorlen_client/widgets/form_column.h"

#include <QHBoxLayout>
#include <QPushButton>

namespace vorlen {

namespace {

QPushButton* button(const QString& text, const QString& objectName, const char* role)
{
    auto* result = new QPushButton(text);
    result->setObjectName(objectName);
    setThemeRole(result, role);
    return result;
}

} // namespace

DialogButtons makeDialogButtons(const QString& dismissText, const QString& dismissName,
                                const QString& confirmText, const QString& confirmName,
                                const char* confirmRole)
{
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    // The stretch takes the spare width, pushing both buttons right.
    row->addStretch(1);
    QPushButton* dismiss = button(dismissText, dismissName, "text");
    QPushButton* confirm = button(confirmText, confirmName, confirmRole);
    row->addWidget(dismiss);
    row->addWidget(confirm);
    return {row, dismiss, confirm};
}

} // namespace vorlen
