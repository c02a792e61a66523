/*
 * Declares the playback footer, which holds no playback state of its own: position, duration,
 * media and error are read from the controller when needed. What it does keep is given by its
 * owner through the setters, namely the speaker, the cues and the callbacks.
 */
#pragma once

#include "vorlen_models/meeting_cue.h"

#include <QList>
#include <QWidget>
#include <functional>
#include <optional>

class QLabel;
class QToolButton;

namespace vorlen {

class CompactMeetingWaveform;
class FooterAction;
class LiveBadge;
class MeetingPlaybackController;
class PlayButton;
class SkipButton;

// The review screen's footer: title, elapsed / duration with the speaker, Mark and Note, the
// cue menu, the waveform with cue markers, and the transport. Follows the controller in place.
class MeetingPlaybackBar : public QWidget
{
public:
    // The constructor fixes the height to this, so the error line takes its room from the controls
    // above it.
    static constexpr int barHeight = 68;

    explicit MeetingPlaybackBar(MeetingPlaybackController& controller, QWidget* parent = nullptr);

    void setTitle(const QString& title);
    void setSpeakerName(const std::optional<QString>& name);
    void setLive(bool live);
    void setCues(const QList<MeetingCue>& cues);
    // Replaces the earlier callback; an empty one turns the action into a press without effect.
    void setOnMark(std::function<void()> onMark) { m_onMark = std::move(onMark); }
    void setOnNote(std::function<void()> onNote) { m_onNote = std::move(onNote); }
    void setOnCueChosen(std::function<void(const MeetingCue&)> onCueChosen)
    {
        m_onCueChosen = std::move(onCueChosen);
    }

    QLabel* titleLabel() const { return m_title; }
    QLabel* timeLabel() const { return m_time; }
    QLabel* errorLabel() const { return m_error; }
    PlayButton* playButton() const { return m_play; }
    SkipButton* backButton() const { return m_back; }
    SkipButton* forwardButton() const { return m_forward; }
    CompactMeetingWaveform* waveform() const { return m_waveform; }
    FooterAction* markAction() const { return m_mark; }
    FooterAction* noteAction() const { return m_note; }
    // Absent (hidden) while there are no cues.
    QToolButton* cueMenuButton() const { return m_cueMenu; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void showController();
    void showTimeLine();
    void showError();
    void skip(qint64 deltaMs);
    void rebuildCueMenu();

    // Held by reference and not owned, so the controller must outlive the use of this bar.
    MeetingPlaybackController& m_controller;
    std::optional<QString> m_speaker;
    QList<MeetingCue> m_cues;
    std::function<void()> m_onMark;
    std::function<void()> m_onNote;
    std::function<void(const MeetingCue&)> m_onCueChosen;

    // The widgets are made once in the constructor and become children of the bar through its
    // layouts, so these pointers stay valid while it lives and need no delete.
    QLabel* m_title;
    QLabel* m_time;
    LiveBadge* m_live;
    FooterAction* m_mark;
    FooterAction* m_note;
    QToolButton* m_cueMenu;
    CompactMeetingWaveform* m_waveform;
    SkipButton* m_back;
    PlayButton* m_play;
    SkipButton* m_forward;
    QLabel* m_error;
};

} // namespace vorlen
