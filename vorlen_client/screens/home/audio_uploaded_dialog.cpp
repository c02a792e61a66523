#include "vorlen_client/screens/home/audio_uploaded_dialog.h"

#include "vorlen_client/l10n/vorlen_l10n.h"
#include "vorlen_client/widgets/dialog_buttons.h"
#include "vorlen_client/widgets/form_column.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace vorlen {

namespace {

constexpr int kDialogWidth = 420;

} // namespace

AudioUploadedDialog::AudioUploadedDialog(QWidget* parent) : QDialog(parent)
{
    const VorlenL10n texts = l10n();
    setObjectName(QStringLiteral("audioUploadedDialog"));
    setWindowTitle(texts.audioAlreadyUploaded());
    setMinimumWidth(kDialogWidth);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 24, 24, 16);
    column->setSpacing(16);
    auto* title = new QLabel(texts.audioAlreadyUploaded());
    setThemeRole(title, "dialogTitle");
    auto* body = new QLabel(texts.audioAlreadyUploadedBody());
    body->setWordWrap(true);
    setThemeRole(body, "dialogContent");
    column->addWidget(title);
    column->addWidget(body);

    const DialogButtons buttons =
        makeDialogButtons(texts.openRecorder(), QStringLiteral("openRecorderButton"), texts.processNow(),
                          QStringLiteral("processNowButton"));
    column->addLayout(buttons.row);

    connect(buttons.dismiss, &QPushButton::clicked, this, [this] { done(openRecorderAnswer); });
    connect(buttons.confirm, &QPushButton::clicked, this, [this] { done(processNowAnswer); });
}

std::optional<bool> AudioUploadedDialog::answerFor(int result)
{
    if (result == processNowAnswer)
        return true;
    if (result == openRecorderAnswer)
        return false;
    return std::nullopt;
}

} // namespace vorlen
