#pragma once

#include <QDialog>
#include <optional>

namespace vorlen {

// Asks whether to process a meeting whose audio reached the server but was never transcribed.
// "Process now" answers yes, "Open recorder" no; closing it otherwise gives no answer.
class AudioUploadedDialog : public QDialog
{
public:
    // Result codes of the two answers; any other result is no answer.
    enum Answer { processNowAnswer = QDialog::Accepted + 1, openRecorderAnswer };

    explicit AudioUploadedDialog(QWidget* parent = nullptr);

    // True to process now, false to open the recorder, none for no answer.
    static std::optional<bool> answerFor(int result);
};

} // namespace vorlen
