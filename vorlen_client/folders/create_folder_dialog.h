#pragma once

#include "vorlen_client/folders/create_folder_input.h"
#include "vorlen_models/folder.h"

#include <QDialog>
#include <QList>
#include <optional>

class QComboBox;
class QLineEdit;
class QPushButton;

namespace vorlen {

// Asks for a new folder's name and parent. Answers once: the input on a successful submit, none
// on "Cancel", Escape, closing, or destruction. An empty name keeps the dialog open.
class CreateFolderDialog : public QDialog
{
    Q_OBJECT

public:
    CreateFolderDialog(const QList<Folder>& folders, const std::optional<QString>& initialParentId,
                       QWidget* parent = nullptr);
    ~CreateFolderDialog() override;

    // The folders that can take a sub-folder, by path label ignoring case.
    static QList<Folder> parentOptions(const QList<Folder>& folders);

    std::optional<QString> chosenParentId() const;

    QLineEdit* nameField() const { return m_name; }
    QComboBox* parentField() const { return m_parent; }
    QPushButton* createButton() const { return m_create; }
    QPushButton* cancelButton() const { return m_cancel; }

    void submit();
    void reject() override;

signals:
    void answered(const std::optional<CreateFolderInput>& input);

private:
    void answer(const std::optional<CreateFolderInput>& input);

    QLineEdit* m_name = nullptr;
    QComboBox* m_parent = nullptr;
    QPushButton* m_create = nullptr;
    QPushButton* m_cancel = nullptr;
    bool m_answered = false;
};

} // namespace vorlen
