#include "vorlen_client/screens/home/home_screen_state.h"

#include "vorlen_client/framework/owned_task.h"
#include "vorlen_client/framework/provider_container.h"
#include "vorlen_client/library/meeting_actions.h"
#include "vorlen_client/library/processing_poll.h"
#include "vorlen_client/library/processing_watch.h"
#include "vorlen_client/providers/auth_providers.h"
#include "vorlen_models/meeting.h"

#include <QCoroTask>
#include <ranges>

namespace vorlen {

HomeScreenState::HomeScreenState(ProviderContainer& container, QObject* parent)
    : QObject(parent), m_container(container),
      m_poll(new ProcessingPoll([this] { m_entry->invalidate(); }, this))
{
    for (ProviderNode* watched : std::initializer_list<ProviderNode*>{
             &container.read(foldersProvider), &container.read(trashedMeetingsProvider),
             &container.read(authUserProvider)})
        connect(watched, &ProviderNode::changed, this, &HomeScreenState::requery);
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
    if (!m_entry || !(query == m_query)) {
        m_query = query;
        m_poll->forget();
        disconnect(m_entryConnection);
        m_entry = m_container.read(meetingsProvider).watch(query);
        m_entryConnection = connect(m_entry.get(), &ProviderNode::changed, this, &HomeScreenState::requery);
    }
    const AsyncValue<QList<Meeting>>& current = m_entry->state();
    m_poll->takeAnswer(current.value ? std::optional(shouldPollProcessing(
                                           *current.value | std::views::transform(&Meeting::status)))
                                     : std::nullopt);
    emit changed();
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
