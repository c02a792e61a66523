/*
 * Stacks three pages, a spinner, an error label and the folder tree, and on each setData shows the
 * one that fits the state of the folder load, passing the data on to the tree when there is some.
 */
#include "vorlen_client/folders/folder_pane.h"

#include "vorlen_client/folders/folder_tree.h"
#include "vorlen_client/widgets/busy_spinner.h"
#include "vorlen_client/widgets/form_column.h"

#include <QLabel>
#include <QVBoxLayout>

namespace vorlen {

FolderPane::FolderPane(FolderTreeCallbacks callbacks, QWidget* parent)
    : QStackedWidget(parent), m_tree(new FolderTree(std::move(callbacks))), m_error(new QLabel)
{
    auto* loading = new QWidget;
    auto* column = new QVBoxLayout(loading);
    column->addStretch();
    column->addWidget(new BusySpinner, 0, Qt::AlignHCenter);
    column->addStretch();
    m_error->setObjectName(QStringLiteral("foldersError"));
    m_error->setAlignment(Qt::AlignCenter);
    m_error->setWordWrap(true);
    setThemeRole(m_error, "error");
    // The spinner page has no member, so it must stay the first page added: setData reaches it as
    // index 0.
    addWidget(loading);
    addWidget(m_error);
    addWidget(m_tree);
}

void FolderPane::setData(const AsyncValue<QList<Folder>>& folders,
                         const std::optional<QString>& selectedFolderId, const QList<Meeting>& meetings,
                         int trashCount)
{
    // A value is tested before an error, so folders that are present stay on show even if an error
    // is set beside them.
    if (folders.value) {
        m_tree->setData(*folders.value, selectedFolderId, meetings, trashCount);
        setCurrentWidget(m_tree);
    } else if (folders.hasError()) {
        m_error->setText(folders.errorText);
        setCurrentWidget(m_error);
    } else {
        setCurrentIndex(0);
    }
}

} // namespace vorlen
