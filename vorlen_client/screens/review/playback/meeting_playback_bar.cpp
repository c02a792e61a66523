/*
 * Keeps the review's playback footer in step with the playback controller and passes presses back
 * to it. The controller's changed signal leads to showController, which reads its state afresh and
 * updates the time line, buttons, waveform and error. Play, skip and waveform presses call the
 * controller, whose next signal updates the bar, while Mark, Note and cue choices go to callbacks
 * set by the owner. The cue list feeds both the menu and the waveform.
 */
#include "vorlen_client/screens/review/playback/meeting_playback_bar.h"

#include "vorlen_client/l10n/vorlen_l10n.h"
#include "vorlen_client/screens/review/playback/compact_meeting_waveform.h"
#include "vorlen_client/screens/review/playback/live_badge.h"
#include "vorlen_client/screens/review/playback/meeting_waveform_painter.h"
#include "vorlen_client/screens/review/playback/play_button.h"
#include "vorlen_client/screens/review/playback/skip_button.h"
#include "vorlen_client/services/playback/meeting_playback_controller.h"
#include "vorlen_client/shell/footer_action.h"
#include "vorlen_client/theme/current_colors.h"
#include "vorlen_client/utils/elapsed_time.h"
#include "vorlen_client/widgets/form_column.h"
#include "vorlen_client/widgets/language_change.h"
#include "vorlen_client/widgets/material_icon.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>

namespace vorlen {

namespace {

QWidget* equaliserTile()
{
    auto* tile = new QLabel;
    tile->setFixedSize(36, 36);
    tile->setAlignment(Qt::AlignCenter);
    const VorlenColors& colors = currentVorlenColors();
    tile->setPixmap(makeMaterialIcon(QStringLiteral("equalizer"), 18, colors.accent()).pixmap(18, 18));
    // The colour is written with its alpha, which the shorter name() form would drop from a
    // translucent background.
    tile->setStyleSheet(
        QStringLiteral("background: %1; border-radius: 8px;").arg(colors.accentSoft().name(QColor::HexArgb)));
    return tile;
}

// Gives 1 while the duration is not known, so that code dividing by the length does not meet a
// zero.
qint64 timelineLength(const MeetingPlaybackController& controller)
{
    return controller.durationMs() > 0 ? controller.durationMs() : 1;
}

} // namespace

MeetingPlaybackBar::MeetingPlaybackBar(MeetingPlaybackController& controller, QWidget* parent)
    : QWidget(parent), m_controller(controller)
{
    setObjectName(QStringLiteral("meetingPlaybackBar"));
    setFixedHeight(barHeight);

    m_title = new QLabel;
    m_title->setObjectName(QStringLiteral("playbackTitle"));
    QFont titleFont = m_title->font();
    titleFont.setPixelSize(15);
    titleFont.setWeight(QFont::DemiBold);
    m_title->setFont(titleFont);
    m_time = new QLabel;
    m_time->setObjectName(QStringLiteral("playbackTime"));
    setThemeRole(m_time, "muted");
    QFont captionFont = m_time->font();
    captionFont.setPixelSize(12);
    m_time->setFont(captionFont);
    m_live = new LiveBadge;
    // Hidden explicitly, because otherwise it would appear together with the bar. setLive shows
    // it.
    m_live->hide();

    // The callback is looked up at the press, not captured here, so setOnMark may be called after
    // construction and an unset one is ignored. Note works the same way.
    m_mark = new FooterAction(QStringLiteral("bookmark_border"), l10n().mark(), [this] {
        if (m_onMark)
            m_onMark();
    });
    m_mark->setObjectName(QStringLiteral("markAction"));
    m_note = new FooterAction(QStringLiteral("sticky_note_2"), l10n().note(), [this] {
        if (m_onNote)
            m_onNote();
    });
    m_note->setObjectName(QStringLiteral("noteAction"));
    m_cueMenu = new QToolButton;
    m_cueMenu->setObjectName(QStringLiteral("cueMenuButton"));
    m_cueMenu->setAutoRaise(true);
    m_cueMenu->setPopupMode(QToolButton::InstantPopup);
    m_cueMenu->setIcon(makeMaterialIcon(QStringLiteral("flag"), 18, currentVorlenColors().textMuted()));
    // setMenu does not take ownership; the button as parent is what deletes the menu.
    m_cueMenu->setMenu(new QMenu(m_cueMenu));
    m_cueMenu->hide();

    auto* lines = new QVBoxLayout;
    lines->setSpacing(2);
    lines->addWidget(m_title);
    auto* timeRow = new QHBoxLayout;
    timeRow->setSpacing(8);
    timeRow->addWidget(m_time);
    timeRow->addWidget(m_live);
    timeRow->addStretch();
    lines->addLayout(timeRow);

    auto* left = new QHBoxLayout;
    left->setSpacing(0);
    left->addWidget(equaliserTile());
    left->addSpacing(10);
    left->addLayout(lines, 1);
    left->addSpacing(4);
    left->addWidget(m_mark);
    left->addWidget(m_note);
    left->addWidget(m_cueMenu);

    // The 15 here is in seconds and has to agree with the 15000 milliseconds passed to skip()
    // below.
    m_back = new SkipButton(-15);
    m_play = new PlayButton;
    m_forward = new SkipButton(15);
    auto* speed = new QLabel(QStringLiteral("1x"));
    QFont speedFont = speed->font();
    speedFont.setPixelSize(12);
    speedFont.setWeight(QFont::DemiBold);
    speed->setFont(speedFont);
    auto* transport = new QHBoxLayout;
    transport->setSpacing(4);
    transport->addWidget(speed);
    transport->addSpacing(2);
    transport->addWidget(m_back);
    transport->addWidget(m_play);
    transport->addWidget(m_forward);
    connect(m_play, &QAbstractButton::clicked, this, [this] { m_controller.togglePlay(); });
    connect(m_back, &QAbstractButton::clicked, this, [this] { skip(-15000); });
    connect(m_forward, &QAbstractButton::clicked, this, [this] { skip(15000); });

    m_waveform = new CompactMeetingWaveform;

    auto* row = new QHBoxLayout;
    row->setContentsMargins(16, 0, 16, 0);
    row->setSpacing(0);
    row->addLayout(left, 1);
    row->addSpacing(12);
    row->addLayout(transport);
    row->addSpacing(12);
    row->addWidget(m_waveform, 1);

    m_error = new QLabel;
    m_error->setObjectName(QStringLiteral("playbackError"));
    m_error->setAlignment(Qt::AlignCenter);
    QFont errorFont = m_error->font();
    errorFont.setPixelSize(11);
    m_error->setFont(errorFont);
    setThemeRole(m_error, "error");

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 4, 0, 2);
    column->setSpacing(0);
    column->addLayout(row, 1);
    column->addWidget(m_error);

    relabelOnLanguageChange(this, [this] {
        const VorlenL10n texts = l10n();
        m_mark->setText(texts.mark());
        m_mark->setAccessibleName(texts.mark());
        m_note->setText(texts.note());
        m_note->setAccessibleName(texts.note());
        m_cueMenu->setToolTip(texts.note());
        m_cueMenu->setAccessibleName(texts.note());
    });
    connect(&m_controller, &MeetingPlaybackController::changed, this, &MeetingPlaybackBar::showController);
    // Fills the bar from the controller's present state without waiting for a signal. It has to
    // come last, since it uses the waveform, the buttons and the error label made above.
    showController();
}

void MeetingPlaybackBar::setTitle(const QString& title)
{
    m_title->setText(title);
}

// No name removes the speaker part from the time line.
void MeetingPlaybackBar::setSpeakerName(const std::optional<QString>& name)
{
    m_speaker = name;
    showTimeLine();
}

void MeetingPlaybackBar::setLive(bool live)
{
    m_live->setVisible(live);
}

// An unchanged list returns early, so the menu's actions are not deleted and made again for
// nothing. Otherwise m_cues is replaced first, as both calls below read it.
void MeetingPlaybackBar::setCues(const QList<MeetingCue>& cues)
{
    if (cues == m_cues)
        return;
    m_cues = cues;
    rebuildCueMenu();
    showController();
}

void MeetingPlaybackBar::rebuildCueMenu()
{
    QMenu* menu = m_cueMenu->menu();
    // Also deletes the old actions, which belong to the menu, and their connections go with them.
    menu->clear();
    for (const MeetingCue& cue : std::as_const(m_cues)) {
        QString text = formatElapsed(cue.positionMs);
        if (cue.text && !cue.text->isEmpty())
            text += QStringLiteral(" \u00B7 ") + *cue.text;
        QAction* action = menu->addAction(text);
        // The cue is captured by value, so the action still has its own copy when m_cues is
        // replaced.
        connect(action, &QAction::triggered, this, [this, cue] {
            if (m_onCueChosen)
                m_onCueChosen(cue);
        });
    }
    m_cueMenu->setVisible(!m_cues.isEmpty());
}

void MeetingPlaybackBar::showTimeLine()
{
    QString line = formatElapsed(m_controller.positionMs()) + QStringLiteral(" / ") +
                   formatElapsed(m_controller.durationMs());
    if (m_speaker)
        line += QStringLiteral("  \u00B7  ") + *m_speaker;
    m_time->setText(line);
}

// Runs on every changed signal and after new cues, so it must stay cheap and give the same result
// when repeated.
void MeetingPlaybackBar::showController()
{
    showTimeLine();
    const bool media = m_controller.hasMedia();
    const bool loading = m_controller.isLoading();
    // Play and skip need media that has finished loading; while it loads, the play button shows
    // that state but is disabled.
    const bool transport = media && !loading;
    m_play->setState(m_controller.isPlaying(), loading);
    for (QWidget* button :
         {static_cast<QWidget*>(m_play), static_cast<QWidget*>(m_back), static_cast<QWidget*>(m_forward)})
        button->setEnabled(transport);
    // A known duration is enough to show the waveform and its cues, even without media to play.
    m_waveform->setVisible(media || m_controller.durationMs() > 0);
    // Position and cues are scaled by this same length, so the markers line up with the playhead.
    const qint64 length = timelineLength(m_controller);
    m_waveform->setData(m_controller.positionMs(), length,
                        cueProgress(m_cues, double(length), MeetingCueKind::mark),
                        cueProgress(m_cues, double(length), MeetingCueKind::note));
    // An empty callback makes the waveform ignore presses and show the plain arrow until loading
    // ends.
    if (loading)
        m_waveform->setSeek({});
    else
        m_waveform->setSeek([this](double ms) { m_controller.seek(qint64(std::llround(ms))); });
    showError();
}

// Shortens the message from the controller's full text, not from the label's, so a widened bar
// shows more of it again. The 32 leaves 16 pixels on either side: a bar 800 wide gives the text
// 768. A bar narrower than 32 gets 0 rather than a negative width.
void MeetingPlaybackBar::showError()
{
    const std::optional<QString>& error = m_controller.error();
    m_error->setVisible(bool(error));
    if (error)
        m_error->setText(
            m_error->fontMetrics().elidedText(*error, Qt::ElideRight, std::max(0, width() - 32)));
}

void MeetingPlaybackBar::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The room for the error depends on the bar's width, so the text is cut anew.
    showError();
}

// Keeps the target inside the recording: with 60000 ms, going back 15000 from 5000 seeks to 0, and
// going forward from 50000 seeks to 60000.
void MeetingPlaybackBar::skip(qint64 deltaMs)
{
    const qint64 target =
        std::clamp<qint64>(m_controller.positionMs() + deltaMs, 0, timelineLength(m_controller));
    m_controller.seek(target);
}

} // namespace vorlen
