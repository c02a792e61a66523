#pragma once

#include "vorlen_client/folders/folder_tree_callbacks.h"
#include "vorlen_client/framework/async_value.h"
#include "vorlen_models/folder.h"
#include "vorlen_models/meeting.h"

#include <QList>
#include <QStackedWidget>

class QLabel;

namespace vorlen {

class FolderTree;

// The sidebar's place for the folder tree: a spinner while the folders load, their failure
// text, or the tree.
class FolderPane : public QStackedWidget
{
public:
    explicit FolderPane(FolderTreeCallbacks callbacks, QWidget* parent = nullptr);

    void setData(const AsyncValue<QList<Folder>>& folders, const std::optional<QString>& selectedFolderId,
                 const QList<Meeting>& meetings, int trashCount);

    FolderTree* tree() const { return m_tree; }
    QLabel* errorLabel() const { return m_error; }

private:
    FolderTree* m_tree;
    QLabel* m_error;
};

} // namespace vorlen
