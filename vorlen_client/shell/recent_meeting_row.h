#pragma once

#include "vorlen_client/shell/shell_button.h"
#include "vorlen_models/meeting.h"

namespace vorlen {

// One entry of the sidebar's recent meetings: a tile with a play or sound-wave symbol, the
// meeting's name over its start time, and its duration at the end.
class RecentMeetingRow : public ShellButton
{
public:
    explicit RecentMeetingRow(QWidget* parent = nullptr);

    void setMeeting(const Meeting& meeting, const QString& subtitle, const QString& duration);
    void setSelected(bool selected);

    const Meeting& meeting() const { return m_meeting; }
    QString subtitle() const { return m_subtitle; }
    QString duration() const { return m_duration; }
    bool isSelected() const { return m_selected; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Meeting m_meeting;
    QString m_subtitle;
    QString m_duration;
    bool m_selected = false;
};

} // namespace vorlen
