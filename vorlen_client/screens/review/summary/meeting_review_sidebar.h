#pragma once

#include "vorlen_client/models/meeting_speaker_info.h"
#include "vorlen_models/meeting_summary.h"

#include <QList>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>
#include <utility>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace vorlen {

class SpeakerShareRow;
class SummaryBadge;
class SummaryListRow;

// The review screen's right-hand column: participants with their share of talk time, then the
// summary's key takeaways and action items. It is 300 points wide and draws its own 1-point
// border on the left; its content scrolls vertically.
class MeetingReviewSidebar : public QWidget
{
public:
    static constexpr int columnWidth = 300;

    explicit MeetingReviewSidebar(QWidget* parent = nullptr);

    // percentages: speaker id -> percent of talk time; a speaker without an entry counts as 0.
    void setData(QList<MeetingSpeakerInfo> speakers, QList<std::pair<QString, double>> percentages,
                 std::optional<MeetingSummary> summary, bool googleConnected);
    // "Copy" shows only while a callback is set and there is a summary.
    void setOnCopy(std::function<void()> onCopy);
    // An action item's calendar button: its index in actionItems and its text.
    void setOnAddToCalendar(std::function<void(int, QString)> onAddToCalendar);

    QList<SpeakerShareRow*> speakerRows() const;
    QPushButton* copyButton() const { return m_copy; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void relabel();
    void refresh();
    double percentageFor(const QString& speakerId) const;
    SummaryListRow* makeTakeawayRow(int index);
    SummaryListRow* makeActionRow(int index);

    QList<MeetingSpeakerInfo> m_speakers;
    QList<std::pair<QString, double>> m_percentages;
    std::optional<MeetingSummary> m_summary;
    bool m_googleConnected = false;
    std::function<void()> m_onCopy;
    std::function<void(int, QString)> m_onAddToCalendar;

    QLabel* m_participantsTitle;
    SummaryBadge* m_speakerCount;
    QVBoxLayout* m_speakerLayout;
    QList<SpeakerShareRow*> m_speakerRows;
    QLabel* m_summaryTitle;
    QPushButton* m_copy;
    QWidget* m_summaryBody;
    QWidget* m_takeaways;
    QLabel* m_takeawaysTitle;
    QVBoxLayout* m_takeawayLayout;
    QList<SummaryListRow*> m_takeawayRows;
    QWidget* m_actions;
    QLabel* m_actionsTitle;
    QVBoxLayout* m_actionLayout;
    QList<SummaryListRow*> m_actionRows;
};

} // namespace vorlen
