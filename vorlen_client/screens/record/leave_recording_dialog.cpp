/*
 * Builds a small confirmation dialog in code: a title and a wrapped body above a row of two
 * buttons. The buttons only set the dialog's result, accepted for leaving and rejected for
 * staying; the caller reads that result and does the leaving itself.
 */
#include "vorlen_client/screens/record/leave_recording_dialog.h"

#include "vorlen_client/l10n/vorlen_l10n.h"
#include "vorlen_client/widgets/dialog_buttons.h"
#include "vorlen_client/widgets/form_column.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace vorlen {

namespace {

constexpr int kDialogWidth = 420;

} // namespace

LeaveRecordingDialog::LeaveRecordingDialog(QWidget* parent) : QDialog(parent)
{
    const VorlenL10n texts = l10n();
    setObjectName(QStringLiteral("leaveRecordingDialog"));
    setWindowTitle(texts.leaveRecordingTitle());
    setMinimumWidth(kDialogWidth);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 24, 24, 16);
    column->setSpacing(16);
    // Made without a parent; adding them to the column hands them to the dialog.
    auto* title = new QLabel(texts.leaveRecordingTitle());
    setThemeRole(title, "dialogTitle");
    auto* body = new QLabel(texts.leaveRecordingBody());
    body->setWordWrap(true);
    setThemeRole(body, "dialogContent");
    column->addWidget(title);
    column->addWidget(body);

    const DialogButtons buttons =
        makeDialogButtons(texts.cancel(), QStringLiteral("cancelButton"), texts.leave(),
                          QStringLiteral("leaveButton"), "destructive");
    column->addLayout(buttons.row);
    // Escape and closing the window reject too, so Accepted comes only from the leave button.
    connect(buttons.dismiss, &QPushButton::clicked, this, &QDialog::reject);
    connect(buttons.confirm, &QPushButton::clicked, this, &QDialog::accept);
}

} // namespace vorlen
