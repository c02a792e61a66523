#pragma once

#include "vorlen_client/library/folder_utils.h"
#include "vorlen_models/meeting.h"

#include <QAbstractListModel>
#include <QList>
#include <optional>

namespace vorlen {

// The meetings of a list, in the order given, with what their cards need to name folders.
class MeetingListModel : public QAbstractListModel
{
    Q_OBJECT

public:
    explicit MeetingListModel(QObject* parent = nullptr);

    // The same meetings in the same order: what updates rows in place.
    static bool sameIds(const QList<Meeting>& a, const QList<Meeting>& b);

    // The same meetings in the same order update the rows in place (views keep their scroll
    // position); any other list resets the model.
    void setContent(const QList<Meeting>& meetings, const QList<Folder>& folders, bool showFolderName);

    const QList<Meeting>& meetings() const { return m_meetings; }
    const Meeting& meetingAt(int row) const { return m_meetings.at(row); }
    std::optional<QString> folderNameAt(int row) const;
    bool showFolderName() const { return m_showFolderName; }
    // -1 when no row holds that id.
    int rowOf(const QString& meetingId) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    QList<Meeting> m_meetings;
    FolderIndex m_folders;
    bool m_showFolderName = false;
};

} // namespace vorlen
