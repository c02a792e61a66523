/*
 * Turns the selection, sort mode and search text into one query and follows the shared list that
 * answers it. The setters for folder, sort and view store their field and call requery, as do
 * changes of the list, folders, trash and user. requery swaps the watched entry only if the query
 * differs, then informs the poll and emits changed. Growth of the transcript index takes a shorter
 * path that only repeats the search.
 */
#include "vorlen_client/screens/home/home_screen_state.h"

#include "vorlen_client/framework/owned_task.h"
#include "vorlen_client/framework/provider_container.h"
#include "vorlen_client/library/meeting_actions.h"
#include "vorlen_client/library/processing_poll.h"
#include "vorlen_client/library/processing_watch.h"
#include "vorlen_client/library/transcript_index_filler.h"
#include "vorlen_client/providers/auth_providers.h"
#include "vorlen_client/services/local_store/account_store.h"
#include "vorlen_client/services/local_store/transcript_index.h"
#include "vorlen_models/meeting.h"

#include <QCoroTask>
#include <ranges>

namespace vorlen {

HomeScreenState::HomeScreenState(ProviderContainer& container, QObject* parent)
    : QObject(parent), m_container(container),
      m_poll(new ProcessingPoll([this] { m_entry->invalidate(); }, this)),
      m_filler(container.read(transcriptIndexFillerProvider))
{
    // What the index holds grows while it is filled: the hits follow it.
    connect(&m_filler, &ProviderNode::changed, this, [this] {
        searchTranscripts();
        emit changed();
    });
    // None of these is part of the query, so their changes usually keep the watched list and just
    // emit changed.
    for (ProviderNode* watched : std::initializer_list<ProviderNode*>{
             &container.read(foldersProvider), &container.read(trashedMeetingsProvider),
             &container.read(authUserProvider)})
        connect(watched, &ProviderNode::changed, this, &HomeScreenState::requery);
    // Sets m_entry, which list() and the poll's callback dereference unchecked.
    requery();
}

HomeScreenState::~HomeScreenState() = default;

const AsyncValue<QList<Meeting>>& HomeScreenState::list() const
{
    return m_entry->state();
}

void HomeScreenState::requery()
{
    const MeetingsQuery query = MeetingsQuery::forSelection(m_selectedFolderId, m_sortMode, m_searchText);
    // The entry is tested too, because the first query could equal the default m_query and nothing
    // would be watched.
    if (!m_entry || !(query == m_query)) {
        m_query = query;
        m_poll->forget();
        // Must come before the new connection overwrites the stored one, or the old list could go
        // on triggering requery.
        disconnect(m_entryConnection);
        m_entry = m_container.read(meetingsProvider).watch(query);
        m_entryConnection = connect(m_entry.get(), &ProviderNode::changed, this, &HomeScreenState::requery);
        searchTranscripts();
    }
    const AsyncValue<QList<Meeting>>& current = m_entry->state();
    // No value is passed on as no answer, which is distinct from "nothing is processing".
    m_poll->takeAnswer(current.value ? std::optional(shouldPollProcessing(
                                           *current.value | std::views::transform(&Meeting::status)))
                                     : std::nullopt);
    emit changed();
}

void HomeScreenState::searchTranscripts()
{
    // Clearing first means that a missing index, an empty query or a failed search cannot leave
    // the previous query's hits standing.
    m_hits.clear();
    TranscriptIndex* index = m_container.read(accountStoreProvider).index();
    if (!index || !m_query.query)
        return;
    try {
        m_hits = index->search(*m_query.query);
    } catch (const std::exception&) {
        // An index that cannot be read finds nothing; the meetings found by name still show.
    }
}

void HomeScreenState::selectFolder(const std::optional<QString>& folderId)
{
    m_selectedFolderId = folderId;
    requery();
}

void HomeScreenState::setSortMode(SortMode mode)
{
    m_sortMode = mode;
    requery();
}

void HomeScreenState::setViewMode(MeetingsViewMode mode)
{
    // The view mode is not in the query; requery is called for its changed signal.
    m_viewMode = mode;
    requery();
}

void HomeScreenState::setSearchText(const QString& text)
{
    m_searchText = text;
}

void HomeScreenState::submitSearch()
{
    requery();
}

QCoro::Task<void> HomeScreenState::deleteFolder(QString folderId)
{
    co_await whileAlive(this, meeting_actions::deleteFolder(m_container, folderId));
    // Compared after the wait, as another folder may have been selected meanwhile.
    if (m_selectedFolderId == folderId)
        selectFolder(std::nullopt);
}

void HomeScreenState::setShown(bool shown)
{
    m_poll->setShown(shown);
}

bool HomeScreenState::isPolling() const
{
    return m_poll->isPolling();
}

QTimer* HomeScreenState::pollTimer() const
{
    return m_poll->timer();
}

} // namespace vorlen
