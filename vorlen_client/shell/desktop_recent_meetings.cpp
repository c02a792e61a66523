/*
 * Lists the latest meetings as clickable rows under a heading and hides itself when there are
 * none. setMeetings() cuts the given list down through recentOf() and stores the result;
 * showMeetings() then fills the rows from it, and runs again on a language change. Rows are reused
 * and never removed, so m_used, not the size of m_rows, tells how many are current.
 */
#include "vorlen_client/shell/desktop_recent_meetings.h"

#include "vorlen_client/l10n/vorlen_l10n.h"
#include "vorlen_client/library/meeting_formatters.h"
#include "vorlen_client/shell/recent_meeting_format.h"
#include "vorlen_client/shell/recent_meeting_row.h"
#include "vorlen_client/shell/shell_paint.h"
#include "vorlen_client/widgets/form_column.h"
#include "vorlen_client/widgets/language_change.h"

#include <QEvent>
#include <QLabel>
#include <QVBoxLayout>
#include <algorithm>

namespace vorlen {

DesktopRecentMeetings::DesktopRecentMeetings(OpenAction onOpen, int maxItems, QWidget* parent)
    : QWidget(parent), m_onOpen(std::move(onOpen)), m_maxItems(maxItems), m_heading(new QLabel)
{
    setObjectName(QStringLiteral("desktopRecentMeetings"));
    m_heading->setObjectName(QStringLiteral("recentMeetingsHeading"));
    m_heading->setFont(shellFont(12, QFont::DemiBold));
    setThemeRole(m_heading, "muted");

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 8, 12, 8);
    column->setSpacing(2);
    column->addWidget(m_heading);
    column->addSpacing(4);
    // An explicit hide stops Qt from showing the empty list along with its page.
    hide();
    relabelOnLanguageChange(this, [this] {
        m_heading->setText(l10n().recentMeetings());
        showMeetings();
    });
}

QList<Meeting> DesktopRecentMeetings::recentOf(const QList<Meeting>& meetings, int maxItems)
{
    // Only the first few are wanted from a list that may hold thousands: order positions, not
    // meetings, and only as far as needed. Ties keep the list's order.
    QList<qsizetype> listed;
    listed.reserve(meetings.size());
    for (qsizetype i = 0; i < meetings.size(); ++i) {
        if (isVisibleMeeting(meetings[i]))
            listed.append(i);
    }
    // Keeps the sort bound inside the list: 2 listed meetings with a maximum of 5 give 2, and a
    // negative maximum gives 0.
    const qsizetype count = std::clamp(qsizetype(maxItems), qsizetype(0), listed.size());
    std::partial_sort(listed.begin(), listed.begin() + count, listed.end(), [&](qsizetype a, qsizetype b) {
        const qint64 updatedA = meetings[a].updatedAt;
        const qint64 updatedB = meetings[b].updatedAt;
        // std::partial_sort is not stable, so equal times are settled by position. Times 50, 90,
        // 90, 70 with a count of 3 give positions 1, 2, 3.
        return updatedA != updatedB ? updatedA > updatedB : a < b;
    });
    QList<Meeting> recent;
    recent.reserve(count);
    for (qsizetype i = 0; i < count; ++i)
        recent.append(meetings[listed[i]]);
    return recent;
}

void DesktopRecentMeetings::setMeetings(const QList<Meeting>& meetings)
{
    m_meetings = recentOf(meetings, m_maxItems);
    showMeetings();
}

void DesktopRecentMeetings::setSelectedMeetingId(const std::optional<QString>& meetingId)
{
    // Stored as well as applied, so that showMeetings() can highlight the right row after a
    // refill.
    m_selectedId = meetingId;
    for (int i = 0; i < m_used; ++i)
        m_rows[i]->setSelected(m_selectedId && m_rows[i]->meeting().id == *m_selectedId);
}

QList<RecentMeetingRow*> DesktopRecentMeetings::rows() const
{
    return m_rows.mid(0, m_used);
}

void DesktopRecentMeetings::showMeetings()
{
    // Rows are kept and refilled: a polled list changes them in place.
    const VorlenL10n texts = l10n();
    const QDateTime now = QDateTime::currentDateTime();
    while (m_rows.size() < m_meetings.size()) {
        auto* row = new RecentMeetingRow(this);
        layout()->addWidget(row);
        // The meeting is read from the row at click time, so a refilled row opens what it shows
        // now.
        connect(row, &QAbstractButton::clicked, this, [this, row] {
            if (!m_onOpen)
                return;
            // A copy: the action may replace the list this row shows.
            const Meeting meeting = row->meeting();
            m_onOpen(meeting);
        });
        m_rows.append(row);
    }
    // Spare rows stay hidden for later: after 5 meetings shrink to 2, rows 0 and 1 are refilled
    // and rows 2 to 4 are hidden.
    m_used = int(m_meetings.size());
    for (int i = 0; i < m_rows.size(); ++i) {
        RecentMeetingRow* row = m_rows[i];
        if (i < m_used) {
            const Meeting& meeting = m_meetings[i];
            row->setMeeting(meeting, recentMeetingSubtitle(meeting.start, texts, now),
                            formatDurationShort(meeting.durationMs));
            row->setSelected(m_selectedId && meeting.id == *m_selectedId);
        }
        row->setVisible(i < m_used);
    }
    applyPresence();
}

void DesktopRecentMeetings::applyPresence()
{
    // Shown only inside a page: a parentless widget that is shown would open a window of its own.
    if (parentWidget())
        setVisible(m_used > 0);
}

bool DesktopRecentMeetings::event(QEvent* event)
{
    // Qt hides a widget when its parent changes, so visibility has to be worked out again. This
    // also shows a list that was filled before it had a parent.
    if (event->type() == QEvent::ParentChange)
        applyPresence();
    return QWidget::event(event);
}

} // namespace vorlen
