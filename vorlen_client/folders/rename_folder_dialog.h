#pragma once

#include <QDialog>
#include <QString>
#include <optional>

class QLineEdit;
class QPushButton;

namespace vorlen {

// Asks for a folder's new name. Answers once: the trimmed text on "Save", none on "Cancel",
// Escape, closing, or destruction.
class RenameFolderDialog : public QDialog
{
    Q_OBJECT

public:
    explicit RenameFolderDialog(const QString& currentName, QWidget* parent = nullptr);
    ~RenameFolderDialog() override;

    QLineEdit* nameField() const { return m_name; }
    QPushButton* saveButton() const { return m_save; }
    QPushButton* cancelButton() const { return m_cancel; }

    void reject() override;

signals:
    void answered(const std::optional<QString>& name);

private:
    void save();
    void answer(const std::optional<QString>& name);

    QLineEdit* m_name = nullptr;
    QPushButton* m_save = nullptr;
    QPushButton* m_cancel = nullptr;
    bool m_answered = false;
};

} // namespace vorlen
