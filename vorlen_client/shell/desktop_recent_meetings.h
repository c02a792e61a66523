#pragma once

#include "vorlen_models/meeting.h"

#include <QList>
#include <QWidget>
#include <functional>
#include <optional>

class QLabel;

namespace vorlen {

class RecentMeetingRow;

// The sidebar's most recently updated meetings, newest first. Absent while no meeting is listed.
class DesktopRecentMeetings : public QWidget
{
public:
    using OpenAction = std::function<void(const Meeting&)>;

    static constexpr int defaultMaxItems = 5;

    explicit DesktopRecentMeetings(OpenAction onOpen, int maxItems = defaultMaxItems,
                                   QWidget* parent = nullptr);

    // The listed meetings, most recently updated first, at most maxItems; meetings not yet
    // listable (still recording, no duration) are left out. Equal times keep the given order.
    static QList<Meeting> recentOf(const QList<Meeting>& meetings, int maxItems);

    void setMeetings(const QList<Meeting>& meetings);
    // The meeting shown elsewhere on the page; its row is highlighted.
    void setSelectedMeetingId(const std::optional<QString>& meetingId);

    // The rows in use, top to bottom.
    QList<RecentMeetingRow*> rows() const;

protected:
    bool event(QEvent* event) override;

private:
    void showMeetings();
    void applyPresence();

    OpenAction m_onOpen;
    int m_maxItems;
    QList<Meeting> m_meetings;
    std::optional<QString> m_selectedId;
    QLabel* m_heading;
    QList<RecentMeetingRow*> m_rows;
    int m_used = 0;
};

} // namespace vorlen
