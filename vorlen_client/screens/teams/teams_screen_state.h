#pragma once

#include "vorlen_client/library/meetings_provider.h"
#include "vorlen_client/library/meetings_query.h"
#include "vorlen_client/library/meetings_view_mode.h"
#include "vorlen_models/sort_mode.h"

#include <QObject>
#include <QString>
#include <optional>

namespace vorlen {

class ProviderContainer;

// What the team screen remembers while it exists: the selected member, the sort and view modes,
// and the owner's meeting list for that sort, from which the member's meetings are taken. The
// list is followed only once the screen starts it: a sub-account's screen never does.
class TeamsScreenState : public QObject
{
    Q_OBJECT
public:
    explicit TeamsScreenState(ProviderContainer& container, QObject* parent = nullptr);
    ~TeamsScreenState() override;

    const std::optional<QString>& selectedMemberId() const { return m_selectedMemberId; }
    SortMode sortMode() const { return m_sortMode; }
    MeetingsViewMode viewMode() const { return m_viewMode; }
    const MeetingsQuery& currentQuery() const { return m_query; }
    // Loading until started.
    const AsyncValue<QList<Meeting>>& meetings() const;

    void start();
    void selectMember(const QString& memberId);
    void setSortMode(SortMode mode);
    void setViewMode(MeetingsViewMode mode);

signals:
    // A field or the meeting list changed.
    void changed();

private:
    void requery();

    ProviderContainer& m_container;
    std::optional<QString> m_selectedMemberId;
    SortMode m_sortMode = SortMode::date;
    MeetingsViewMode m_viewMode = MeetingsViewMode::list;
    MeetingsQuery m_query;
    MeetingsFamily::Handle m_entry;
    QMetaObject::Connection m_entryConnection;
    bool m_started = false;
};

} // namespace vorlen
