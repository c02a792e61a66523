#pragma once

#include <QCoroTask>
#include <QDialog>
#include <optional>

class QPlainTextEdit;
class QPushButton;

namespace vorlen {

// "Add note": one text field of up to four lines (Return starts a new line), Cancel and Save.
class MeetingNoteDialog : public QDialog
{
public:
    explicit MeetingNoteDialog(QWidget* parent = nullptr);

    QPlainTextEdit* field() const { return m_field; }
    QPushButton* cancelButton() const { return m_cancel; }
    QPushButton* saveButton() const { return m_save; }

private:
    QPlainTextEdit* m_field;
    QPushButton* m_cancel;
    QPushButton* m_save;
};

// The note's text, trimmed; none when dismissed, or when saved empty or blank.
QCoro::Task<std::optional<QString>> showMeetingNoteDialog(QWidget* parent);

} // namespace vorlen
