#pragma once

#include "vorlen_client/library/meetings_provider.h"
#include "vorlen_client/library/meetings_query.h"
#include "vorlen_client/library/meetings_view_mode.h"
#include "vorlen_client/services/local_store/transcript_hit.h"
#include "vorlen_models/sort_mode.h"

#include <QList>
#include <QObject>
#include <QString>
#include <optional>

class QTimer;

namespace vorlen {

class ProcessingPoll;
class ProviderContainer;
class TranscriptIndexFiller;

// What the home screen remembers while it exists: the selected folder (or the trash), the sort
// and view modes, the search text, the list of the query they make, and the processing poll
// over that list. The search text is taken up at the next change of anything else (a submit,
// a sort or folder change, a refetched list), never while it is typed.
class HomeScreenState : public QObject
{
    Q_OBJECT
public:
    explicit HomeScreenState(ProviderContainer& container, QObject* parent = nullptr);
    ~HomeScreenState() override;

    const std::optional<QString>& selectedFolderId() const { return m_selectedFolderId; }
    SortMode sortMode() const { return m_sortMode; }
    MeetingsViewMode viewMode() const { return m_viewMode; }
    const MeetingsQuery& currentQuery() const { return m_query; }
    const AsyncValue<QList<Meeting>>& list() const;
    // Where the submitted search text was said, from the local index; empty without a search.
    const QList<TranscriptHit>& transcriptHits() const { return m_hits; }
    // The background filling of that index: its progress, and whether it waits for a take.
    const TranscriptIndexFiller& indexFiller() const { return m_filler; }

    void selectFolder(const std::optional<QString>& folderId);
    void setSortMode(SortMode mode);
    void setViewMode(MeetingsViewMode mode);
    // The field's text as it changes; the list follows it at the next submit or other change.
    void setSearchText(const QString& text);
    void submitSearch();
    // Deletes a folder on the server; the list returns to all meetings when it was selected.
    QCoro::Task<void> deleteFolder(QString folderId);

    void setShown(bool shown);
    bool isPolling() const;
    // Tests shorten it rather than wait for the real interval.
    QTimer* pollTimer() const;

signals:
    // Anything the screen shows changed: a field, the list, the folders, the trash, the user.
    void changed();

private:
    // Takes up the fields (and the search text) and follows the list of their query.
    void requery();
    void searchTranscripts();

    ProviderContainer& m_container;
    std::optional<QString> m_selectedFolderId;
    SortMode m_sortMode = SortMode::date;
    MeetingsViewMode m_viewMode = MeetingsViewMode::list;
    QString m_searchText;
    MeetingsQuery m_query;
    MeetingsFamily::Handle m_entry;
    QMetaObject::Connection m_entryConnection;
    ProcessingPoll* m_poll;
    TranscriptIndexFiller& m_filler;
    QList<TranscriptHit> m_hits;
};

} // namespace vorlen
