/*
 * Holds a list's meetings as flat rows and turns new content into the narrowest change its views
 * can follow. setContent() resets the model when the ids, their order or their number differ;
 * otherwise it stores the new values in place and reports one range of rows. The text roles and
 * folderNameAt() read that stored state when asked.
 */
#include "vorlen_client/meeting_list/meeting_list_model.h"

#include "vorlen_client/l10n/vorlen_l10n.h"
#include "vorlen_client/meeting_list/meeting_card_content.h"

#include <QDateTime>
#include <algorithm>

namespace vorlen {

bool MeetingListModel::sameIds(const QList<Meeting>& a, const QList<Meeting>& b)
{
    // Passing both ends compares the lengths too: a, b against a, b, c is not the same list.
    return std::equal(a.cbegin(), a.cend(), b.cbegin(), b.cend(),
                      [](const Meeting& x, const Meeting& y) { return x.id == y.id; });
}

MeetingListModel::MeetingListModel(QObject* parent) : QAbstractListModel(parent) {}

void MeetingListModel::setContent(const QList<Meeting>& meetings, const QList<Folder>& folders,
                                  bool showFolderName)
{
    FolderIndex index = folderById(folders);
    if (!sameIds(m_meetings, meetings)) {
        beginResetModel();
        m_meetings = meetings;
        m_folders = std::move(index);
        m_showFolderName = showFolderName;
        endResetModel();
        return;
    }
    // Compared before the members are overwritten below. A changed folder index can alter any
    // row's facts, so every row then counts as changed.
    const bool factsChanged = index != m_folders || showFolderName != m_showFolderName;
    m_folders = std::move(index);
    m_showFolderName = showFolderName;
    // Only the rows that changed are measured and painted again.
    int first = -1;
    int last = -1;
    for (int row = 0; row < meetings.size(); ++row) {
        if (factsChanged || !(meetings.at(row) == m_meetings.at(row))) {
            m_meetings[row] = meetings.at(row);
            // One range spans all changes: rows 2 and 5 give 2 to 5, unchanged 3 and 4 included.
            first = first < 0 ? row : first;
            last = row;
        }
    }
    if (first >= 0)
        emit dataChanged(this->index(first), this->index(last));
}

std::optional<QString> MeetingListModel::folderNameAt(int row) const
{
    return folderName(m_meetings.at(row), m_folders);
}

int MeetingListModel::rowOf(const QString& meetingId) const
{
    for (int row = 0; row < m_meetings.size(); ++row) {
        if (m_meetings.at(row).id == meetingId)
            return row;
    }
    return -1;
}

int MeetingListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_meetings.size());
}

QVariant MeetingListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_meetings.size())
        return {};
    const Meeting& meeting = m_meetings.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return meeting.displayName;
    case Qt::AccessibleDescriptionRole:
        // Built on request with the current time, not stored.
        return meetingListFacts(meeting, folderNameAt(index.row()), m_showFolderName, l10n(),
                                QDateTime::currentDateTime());
    default:
        return {};
    }
}

} // namespace vorlen
