#pragma once

#include <QDialog>
#include <optional>

namespace vorlen {

// Asks whether to process a meeting whose audio reached the server but was never transcribed.
// "Process now" answers yes, "Open recorder" no; closing it otherwise gives no answer.
class AudioUploadedDialog : public QDialog
{
public:
    explicit AudioUploadedDialog(QWidget* parent = nullptr);

    std::optional<bool> answer() const { return m_answer; }

private:
    void answerWith(bool processNow);

    std::optional<bool> m_answer;
};

} // namespace vorlen
