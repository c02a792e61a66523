/*
 * Offers the ways to finish an interrupted meeting and reports the choice as the dialog's result
 * code. The two flags select the heading, the body and the buttons; each button ends the dialog
 * through done() with its own code. The codes start above QDialog::Accepted, so they are 2, 3 and
 * 4 and cannot be mistaken for a plain accept (1) or reject (0).
 */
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

AudioUploadedDialog::AudioUploadedDialog(QWidget* parent, bool audioUploaded, bool recordingSaved)
    : QDialog(parent)
{
    const VorlenL10n texts = l10n();
    // Uploaded audio takes precedence: with both flags set, heading and body speak of the upload,
    // and the saved recording adds only a button.
    const QString heading = audioUploaded ? texts.audioAlreadyUploaded() : texts.uploadSavedRecording();
    setObjectName(QStringLiteral("audioUploadedDialog"));
    setWindowTitle(heading);
    setMinimumWidth(kDialogWidth);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 24, 24, 16);
    column->setSpacing(16);
    auto* title = new QLabel(heading);
    setThemeRole(title, "dialogTitle");
    auto* body = new QLabel(audioUploaded ? texts.audioAlreadyUploadedBody() : texts.savedRecordingBody());
    body->setWordWrap(true);
    setThemeRole(body, "dialogContent");
    column->addWidget(title);
    column->addWidget(body);

    const DialogButtons buttons =
        audioUploaded ? makeDialogButtons(texts.openRecorder(), QStringLiteral("openRecorderButton"),
                                          texts.processNow(), QStringLiteral("processNowButton"))
                      : makeDialogButtons(texts.openRecorder(), QStringLiteral("openRecorderButton"),
                                          texts.uploadSavedRecording(), QStringLiteral("uploadSavedButton"));
    column->addLayout(buttons.row);
    connect(buttons.dismiss, &QPushButton::clicked, this, [this] { done(openRecorderAnswer); });
    if (audioUploaded) {
        connect(buttons.confirm, &QPushButton::clicked, this, [this] { done(processNowAnswer); });
        if (recordingSaved) {
            // Beside "Process now": the saved files hold more than what was uploaded.
            m_uploadSaved = new QPushButton(texts.uploadSavedRecording());
            m_uploadSaved->setObjectName(QStringLiteral("uploadSavedButton"));
            // Inserting at the confirm button's index places the new button directly before it.
            buttons.row->insertWidget(buttons.row->indexOf(buttons.confirm), m_uploadSaved);
        }
    } else {
        // Here the confirm button is itself the upload button, so it gets its handler from the
        // shared connection below.
        m_uploadSaved = buttons.confirm;
    }
    // Stays null when audio was uploaded and no recording is saved, as that case offers no upload
    // button.
    if (m_uploadSaved)
        connect(m_uploadSaved, &QPushButton::clicked, this, [this] { done(uploadSavedAnswer); });
}

// The upload answer (4) gives none, just like a dismissed dialog (0), so a caller that must tell
// them apart has to compare the code itself.
std::optional<bool> AudioUploadedDialog::answerFor(int result)
{
    if (result == processNowAnswer)
        return true;
    if (result == openRecorderAnswer)
        return false;
    return std::nullopt;
}

} // namespace vorlen
