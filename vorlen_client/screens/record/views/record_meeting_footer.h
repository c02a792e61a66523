#pragma once

#include "vorlen_client/screens/record/views/record_footer_mode.h"

#include <QWidget>
#include <optional>

class QLabel;

namespace vorlen {

class AppFooterBar;
class DesktopIslandFooter;
class ElidedTextLabel;
class FooterCircleButton;
class FooterLevelBar;
class StartMeetingFooterContent;

// The recording screen's footer. It brings its own chrome: idle, the compact "Start meeting"
// island, centred, with room for its shadow and its bottom offset of 16 inside the widget;
// recording and processing, the full-width footer bar. So a host lays it along the bottom edge
// at full width in every mode; useCompactIsland() says which of the two it shows.
class RecordMeetingFooter : public QWidget
{
    Q_OBJECT
public:
    static constexpr int buttonDiameter = 48;
    static constexpr int islandBottomOffset = 16;

    explicit RecordMeetingFooter(QWidget* parent = nullptr);

    void setMode(RecordFooterMode mode);
    RecordFooterMode mode() const { return m_mode; }
    void setElapsedMs(qint64 elapsedMs);
    void setStatus(const QString& status);
    void setLevel(double level);
    // None while no meeting audio is recorded: its bar is hidden.
    void setMeetingAudioLevel(std::optional<double> level);
    void setCanStart(bool canStart);
    void setPaused(bool paused);

    bool useCompactIsland() const { return m_mode == RecordFooterMode::idle; }

    StartMeetingFooterContent* startContent() const { return m_start; }
    FooterCircleButton* pauseButton() const { return m_pause; }
    FooterCircleButton* stopButton() const { return m_stop; }
    FooterCircleButton* processingButton() const { return m_busy; }

signals:
    void startRequested();
    void pauseToggled();
    void stopRequested();

protected:
    void changeEvent(QEvent* event) override;

private:
    void applyMode();
    void relabelPause();
    void applyPauseColors();

    RecordFooterMode m_mode = RecordFooterMode::idle;
    bool m_canStart = true;
    bool m_paused = false;
    QString m_status;

    DesktopIslandFooter* m_island;
    StartMeetingFooterContent* m_start;
    AppFooterBar* m_bar;
    QWidget* m_recordingFace;
    QWidget* m_processingFace;
    FooterCircleButton* m_pause;
    FooterCircleButton* m_stop;
    FooterCircleButton* m_busy;
    QLabel* m_elapsed;
    ElidedTextLabel* m_recordingStatus;
    ElidedTextLabel* m_processingStatus;
    QLabel* m_processingTitle;
    FooterLevelBar* m_levelBar;
    QWidget* m_meetingAudioRow;
    QLabel* m_meetingAudioLabel;
    FooterLevelBar* m_meetingAudioBar;
};

} // namespace vorlen
