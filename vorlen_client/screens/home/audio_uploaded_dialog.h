#pragma once

#include <QDialog>
#include <optional>

class QPushButton;

namespace vorlen {

// Asks what to do with a meeting that is still recording but has something to finish: audio that
// reached the server but was never transcribed ("Process now"), and/or a recording saved on this
// computer after a failed finish ("Upload saved recording"). "Open recorder" opens the recorder;
// closing it otherwise gives no answer.
class AudioUploadedDialog : public QDialog
{
public:
    // Result codes of the answers; any other result is no answer.
    enum Answer { processNowAnswer = QDialog::Accepted + 1, openRecorderAnswer, uploadSavedAnswer };

    // At least one of the two must hold.
    explicit AudioUploadedDialog(QWidget* parent = nullptr, bool audioUploaded = true,
                                 bool recordingSaved = false);

    // True to process now, false to open the recorder, none for no answer (or another answer).
    static std::optional<bool> answerFor(int result);

    QPushButton* uploadSavedButton() const { return m_uploadSaved; }

private:
    QPushButton* m_uploadSaved = nullptr;
};

} // namespace vorlen
