#pragma once

#include <QCoroFwd>
#include <QDialog>
#include <QString>
#include <optional>

class QLineEdit;
class QPushButton;

namespace vorlen {

// Asks for a speaker's display name: the field starts with the current name, focused. "Save"
// (or Return) closes with the field's text trimmed; "Cancel", Escape or closing with nothing.
class RenameSpeakerDialog : public QDialog
{
    Q_OBJECT

public:
    explicit RenameSpeakerDialog(const QString& currentName, QWidget* parent = nullptr);
    ~RenameSpeakerDialog() override;

    QLineEdit* nameField() const { return m_name; }
    QPushButton* saveButton() const { return m_save; }
    QPushButton* cancelButton() const { return m_cancel; }

    // The trimmed text once saved; none before and when dismissed.
    const std::optional<QString>& answer() const { return m_answer; }

private:
    void save();

    QLineEdit* m_name = nullptr;
    QPushButton* m_save = nullptr;
    QPushButton* m_cancel = nullptr;
    std::optional<QString> m_answer;
};

// Opens the dialog over `parent` and gives the new name only when it is worth sending: saved,
// not blank, and not the current name. Ends with none when the parent goes first.
QCoro::Task<std::optional<QString>> askSpeakerName(QWidget* parent, QString currentName);

} // namespace vorlen
