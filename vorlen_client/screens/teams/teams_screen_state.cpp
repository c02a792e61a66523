#include "vorlen_client/screens/teams/teams_screen_state.h"

#include "vorlen_client/framework/provider_container.h"

namespace vorlen {

TeamsScreenState::TeamsScreenState(ProviderContainer& container, QObject* parent)
    : QObject(parent), m_container(container)
{}

TeamsScreenState::~TeamsScreenState() = default;

const AsyncValue<QList<Meeting>>& TeamsScreenState::meetings() const
{
    static const AsyncValue<QList<Meeting>> notStarted;
    return m_entry ? m_entry->state() : notStarted;
}

void TeamsScreenState::start()
{
    m_started = true;
    requery();
}

void TeamsScreenState::requery()
{
    if (m_started) {
        // The owner's own list without search: the same entry as the home screen's "All Meetings".
        const MeetingsQuery query = MeetingsQuery::forSelection(std::nullopt, m_sortMode, QString());
        if (!m_entry || !(query == m_query)) {
            m_query = query;
            disconnect(m_entryConnection);
            m_entry = m_container.read(meetingsProvider).watch(query);
            m_entryConnection =
                connect(m_entry.get(), &ProviderNode::changed, this, &TeamsScreenState::changed);
        }
    }
    emit changed();
}

void TeamsScreenState::selectMember(const QString& memberId)
{
    m_selectedMemberId = memberId;
    emit changed();
}

void TeamsScreenState::setSortMode(SortMode mode)
{
    m_sortMode = mode;
    requery();
}

void TeamsScreenState::setViewMode(MeetingsViewMode mode)
{
    m_viewMode = mode;
    emit changed();
}

} // namespace vorlen
