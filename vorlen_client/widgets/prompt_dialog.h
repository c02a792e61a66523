#pragma once

#include <QCoroFwd>
#include <QDialog>
#include <QString>
#include <optional>

class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace vorlen {

// What a one-field question asks.
struct PromptFields
{
    QString objectName;
    QString title;
    // Shown above the field as its label; when empty the title names the field.
    QString fieldLabel;
    QString fieldObjectName;
    QString text;
    QString hint;
    // A field of up to four lines in which Return starts a new line; otherwise one line, and
    // Return saves.
    bool multiline = false;
};

// One field, "Cancel" and "Save": the one dialog behind every single-field question (rename a
// folder or a speaker, a meeting note). Answered through askPrompt.
class PromptDialog : public QDialog
{
    Q_OBJECT

public:
    explicit PromptDialog(const PromptFields& fields, QWidget* parent = nullptr);
    ~PromptDialog() override;

    // The one-line field; null for a multi-line one.
    QLineEdit* nameField() const { return m_line; }
    // The multi-line field; null for a one-line one.
    QPlainTextEdit* textField() const { return m_lines; }
    QPushButton* saveButton() const { return m_save; }
    QPushButton* cancelButton() const { return m_cancel; }

    // The field's text, trimmed.
    QString trimmedText() const;

private:
    QLineEdit* m_line = nullptr;
    QPlainTextEdit* m_lines = nullptr;
    QPushButton* m_save = nullptr;
    QPushButton* m_cancel = nullptr;
};

// Opens the dialog (which it then owns) and gives the trimmed text on "Save"; none on "Cancel",
// Escape, closing, or when the dialog goes with its parent.
QCoro::Task<std::optional<QString>> askPrompt(PromptDialog* dialog);

} // namespace vorlen
