#pragma once

#include "vorlen_client/models/meeting_speaker_info.h"

#include <QWidget>

class QLabel;

namespace vorlen {

class SummaryBadge;

// A participant of the sidebar: the initial in the speaker's tone, the name with the speaker id
// under it when that differs, and the share of talk time when above 0.
class SpeakerShareRow : public QWidget
{
public:
    explicit SpeakerShareRow(QWidget* parent = nullptr);

    void setSpeaker(const MeetingSpeakerInfo& speaker, double percentage);

    SummaryBadge* avatar() const { return m_avatar; }
    QLabel* nameLabel() const { return m_name; }
    QLabel* detailLabel() const { return m_detail; }
    QLabel* percentageLabel() const { return m_percentage; }

private:
    SummaryBadge* m_avatar;
    QLabel* m_name;
    QLabel* m_detail;
    QLabel* m_percentage;
};

// The text of a share of talk time: rounded half away from zero with "%"; empty at 0 or less.
QString talkPercentageText(double percentage);

} // namespace vorlen
