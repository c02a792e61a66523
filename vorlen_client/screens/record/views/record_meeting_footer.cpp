/*
 * Presents one footer in three looks: a start island, a bar for the running recording and a bar
 * with a busy notice. The constructor builds them all once, and applyMode() chooses between them
 * by visibility and margins, so values can be set in any mode and land in widgets that may be
 * hidden at that moment. Clicks go out as signals and change neither the mode nor the pause flag
 * here; those change through setMode() and setPaused().
 */
#include "vorlen_client/screens/record/views/record_meeting_footer.h"

#include "vorlen_client/l10n/vorlen_l10n.h"
#include "vorlen_client/screens/record/views/elided_text_label.h"
#include "vorlen_client/screens/record/views/footer_circle_button.h"
#include "vorlen_client/screens/record/views/footer_level_bar.h"
#include "vorlen_client/shell/app_footer_bar.h"
#include "vorlen_client/shell/desktop_island_footer.h"
#include "vorlen_client/shell/desktop_island_shadow.h"
#include "vorlen_client/shell/start_meeting_footer_content.h"
#include "vorlen_client/theme/current_colors.h"
#include "vorlen_client/theme/vorlen_text_scale.h"
#include "vorlen_client/theme/vorlen_text_style.h"
#include "vorlen_client/utils/elapsed_time.h"
#include "vorlen_client/widgets/form_column.h"
#include "vorlen_client/widgets/language_change.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace vorlen {

namespace {

QFont scaleFont(VorlenTextScaleRole role)
{
    return vorlenTextScaleStyle(role, currentVorlenColors()).font();
}

QFont captionFont()
{
    return vorlenTextScaleStyle(VorlenTextScaleRole::bodySmall, currentVorlenColors()).font();
}

} // namespace

RecordMeetingFooter::RecordMeetingFooter(QWidget* parent)
    : QWidget(parent),
      m_start(new StartMeetingFooterContent(nullptr, QString(), /*showChevron=*/false, /*compact=*/true)),
      m_recordingFace(new QWidget), m_processingFace(new QWidget),
      m_pause(new FooterCircleButton(buttonDiameter)), m_stop(new FooterCircleButton(buttonDiameter)),
      m_busy(new FooterCircleButton(buttonDiameter)), m_elapsed(new QLabel),
      m_recordingStatus(new ElidedTextLabel(vorlenTextScaleStyle(VorlenTextScaleRole::bodySmall, {}),
                                            VorlenColorRole::textMuted, 2)),
      m_processingStatus(new ElidedTextLabel(vorlenTextScaleStyle(VorlenTextScaleRole::bodySmall, {}),
                                             VorlenColorRole::textMuted, 3)),
      m_processingTitle(new QLabel), m_levelBar(new FooterLevelBar), m_meetingAudioRow(new QWidget),
      m_meetingAudioLabel(new QLabel), m_meetingAudioBar(new FooterLevelBar)
{
    setObjectName(QStringLiteral("recordMeetingFooter"));
    // The fixed vertical policy makes the size hint the footer's height, so a change of look has
    // to be announced to the parent layout, as applyMode() does.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);

    // Idle: the start row in its island.
    m_island =
        new DesktopIslandFooter(m_start, /*takeChildWidth=*/true, DesktopIslandFooter::defaultMinimumHeight);
    m_island->setObjectName(QStringLiteral("recordIslandFooter"));
    // Installs the action that matches the initial m_canStart of true. A first setCanStart(true)
    // returns early and would not install it.
    m_start->setOnStart([this] { emit startRequested(); });

    // Recording: pause, elapsed time over status, stop; the level bars below.
    m_pause->setObjectName(QStringLiteral("pauseRecordingButton"));
    m_stop->setObjectName(QStringLiteral("stopMeetingButton"));
    m_stop->setGlyph(QStringLiteral("stop"));
    // The signal carries no state: the footer asks for a toggle, and the glyph and label change
    // when setPaused() is called.
    connect(m_pause, &QAbstractButton::clicked, this, &RecordMeetingFooter::pauseToggled);
    connect(m_stop, &QAbstractButton::clicked, this, &RecordMeetingFooter::stopRequested);
    m_elapsed->setObjectName(QStringLiteral("recordElapsed"));
    m_elapsed->setFont(scaleFont(VorlenTextScaleRole::titleLarge));
    m_elapsed->setText(formatElapsed(0));
    m_recordingStatus->setObjectName(QStringLiteral("recordingStatus"));
    m_levelBar->setObjectName(QStringLiteral("recordLevelBar"));
    m_meetingAudioRow->setObjectName(QStringLiteral("meetingAudioLevelRow"));
    m_meetingAudioLabel->setObjectName(QStringLiteral("meetingAudioLevelLabel"));
    m_meetingAudioLabel->setFont(captionFont());
    setThemeRole(m_meetingAudioLabel, "muted");
    m_meetingAudioBar->setObjectName(QStringLiteral("meetingAudioLevelBar"));

    auto* recordingTexts = new QVBoxLayout;
    recordingTexts->setSpacing(2);
    recordingTexts->addWidget(m_elapsed);
    recordingTexts->addWidget(m_recordingStatus);
    auto* recordingRow = new QHBoxLayout;
    recordingRow->setSpacing(14);
    recordingRow->addWidget(m_pause, 0, Qt::AlignVCenter);
    recordingRow->addLayout(recordingTexts, 1);
    recordingRow->addWidget(m_stop, 0, Qt::AlignVCenter);
    auto* meetingAudio = new QHBoxLayout(m_meetingAudioRow);
    meetingAudio->setContentsMargins(0, 0, 0, 0);
    meetingAudio->setSpacing(10);
    meetingAudio->addWidget(m_meetingAudioLabel);
    meetingAudio->addWidget(m_meetingAudioBar, 1, Qt::AlignVCenter);
    m_meetingAudioRow->hide();
    auto* recording = new QVBoxLayout(m_recordingFace);
    recording->setContentsMargins(0, 0, 0, 0);
    recording->setSpacing(0);
    recording->addLayout(recordingRow);
    recording->addSpacing(12);
    recording->addWidget(m_levelBar);
    recording->addSpacing(8);
    recording->addWidget(m_meetingAudioRow);

    // Processing: a busy button without action and what is happening.
    m_busy->setObjectName(QStringLiteral("processingButton"));
    m_busy->setBusy(true);
    // Disabled because the button serves as an indicator; no click handler is connected to it.
    m_busy->setEnabled(false);
    m_processingTitle->setObjectName(QStringLiteral("processingTitle"));
    m_processingTitle->setFont(scaleFont(VorlenTextScaleRole::titleMedium));
    m_processingStatus->setObjectName(QStringLiteral("processingStatus"));
    auto* processingTexts = new QVBoxLayout;
    processingTexts->setSpacing(2);
    processingTexts->addWidget(m_processingTitle);
    processingTexts->addWidget(m_processingStatus);
    auto* processing = new QHBoxLayout(m_processingFace);
    processing->setContentsMargins(0, 0, 0, 0);
    processing->setSpacing(14);
    processing->addWidget(m_busy, 0, Qt::AlignVCenter);
    processing->addLayout(processingTexts, 1);

    auto* barContent = new QWidget;
    barContent->setObjectName(QStringLiteral("recordFooterBarContent"));
    auto* faces = new QVBoxLayout(barContent);
    faces->setContentsMargins(0, 0, 0, 0);
    // Both faces share this column without a stack. They do not add up in height because
    // applyMode() leaves at most one of them visible, and a layout gives hidden widgets no room.
    faces->addWidget(m_recordingFace);
    faces->addWidget(m_processingFace);
    m_bar = new AppFooterBar(barContent);
    m_bar->setObjectName(QStringLiteral("recordFooterBar"));

    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(0);
    // The island keeps its own width, centred at the bottom, whereas the bar below is added
    // without alignment and so fills the full width.
    layout->addWidget(m_island, 0, Qt::AlignHCenter | Qt::AlignBottom);
    layout->addWidget(m_bar);

    applyPauseColors();
    relabelOnLanguageChange(this, [this] {
        const VorlenL10n texts = l10n();
        m_stop->setLabel(texts.stopMeeting());
        m_busy->setLabel(texts.processingMeeting());
        m_processingTitle->setText(texts.processingMeeting());
        m_meetingAudioLabel->setText(texts.meetingAudioLevel());
        m_meetingAudioBar->setAccessibleName(texts.meetingAudioLevel());
        m_levelBar->setAccessibleName(texts.inputLevel());
        // The pause label depends on both the language and the pause flag, so it goes through the
        // helper that setPaused() also uses.
        relabelPause();
    });
    // Called directly because setMode(RecordFooterMode::idle) would return early: m_mode already
    // starts as idle, yet the margins and visibilities have not been applied.
    applyMode();
}

void RecordMeetingFooter::setMode(RecordFooterMode mode)
{
    if (mode == m_mode)
        return;
    m_mode = mode;
    applyMode();
}

// Derives everything from m_mode: idle shows the island, and the other two modes show the bar with
// the matching face. The margins must switch too, since the island needs space around it while the
// bar has to reach the widget's edges.
void RecordMeetingFooter::applyMode()
{
    const bool idle = m_mode == RecordFooterMode::idle;
    if (idle) {
        // The island's shadow falls inside this widget; it stands 16 above the bottom edge.
        const QMargins shadow = DesktopIslandShadow::reach();
        // Left, top and right take the shadow's reach, but the bottom is the fixed offset instead:
        // with a reach of 24 on each side the margins would be 24, 24, 24 and 16.
        layout()->setContentsMargins(shadow.left(), shadow.top(), shadow.right(), islandBottomOffset);
    } else {
        layout()->setContentsMargins(0, 0, 0, 0);
    }
    m_island->setVisible(idle);
    m_bar->setVisible(!idle);
    m_recordingFace->setVisible(m_mode == RecordFooterMode::recording);
    m_processingFace->setVisible(m_mode == RecordFooterMode::processing);
    // The looks can differ in height, so the parent layout is told to ask for the size hint again.
    updateGeometry();
}

void RecordMeetingFooter::setElapsedMs(qint64 elapsedMs)
{
    m_elapsed->setText(formatElapsed(elapsedMs));
}

// The status is written to all three looks at once, so a later change of mode needs no copying and
// cannot reveal an outdated text.
void RecordMeetingFooter::setStatus(const QString& status)
{
    if (status == m_status)
        return;
    m_status = status;
    m_start->setSubtitle(status);
    m_recordingStatus->setText(status);
    m_processingStatus->setText(status);
}

void RecordMeetingFooter::setLevel(double level)
{
    m_levelBar->setLevel(level);
}

// None hides the row and leaves the bar's last level in place. The optional is read only after the
// check, since dereferencing an empty one is undefined.
void RecordMeetingFooter::setMeetingAudioLevel(std::optional<double> level)
{
    m_meetingAudioRow->setVisible(level.has_value());
    if (level)
        m_meetingAudioBar->setLevel(*level);
}

// Disabling the start content and removing its action go together, and both are reversed when
// starting becomes possible again. The mode is not touched, so this may also be called while the
// island is hidden.
void RecordMeetingFooter::setCanStart(bool canStart)
{
    if (canStart == m_canStart)
        return;
    m_canStart = canStart;
    // Without a start action neither the row nor its button reacts.
    if (canStart)
        m_start->setOnStart([this] { emit startRequested(); });
    else
        m_start->setOnStart(nullptr);
    m_start->setEnabled(canStart);
}

void RecordMeetingFooter::setPaused(bool paused)
{
    if (paused == m_paused)
        return;
    m_paused = paused;
    relabelPause();
}

void RecordMeetingFooter::relabelPause()
{
    // Glyph and label name what a click will do, not the current state: while paused the button
    // offers to resume, otherwise to pause. Both are set here so they cannot drift apart.
    m_pause->setGlyph(m_paused ? QStringLiteral("play_arrow") : QStringLiteral("pause"));
    m_pause->setLabel(m_paused ? l10n().resumeRecording() : l10n().pauseRecording());
}

void RecordMeetingFooter::applyPauseColors()
{
    // Pause is the quieter of the two controls; stop keeps the accent.
    const VorlenColors& colors = currentVorlenColors();
    // The colours are handed over as values taken from the current theme, so they have to be set
    // again after a theme change; changeEvent() does that.
    m_pause->setColors(colors.surface(), colors.textPrimary());
}

void RecordMeetingFooter::changeEvent(QEvent* event)
{
    // A palette change serves as the sign of a new theme. The event is still passed to the base
    // class afterwards, so QWidget's own handling is kept.
    if (event->type() == QEvent::PaletteChange)
        applyPauseColors();
    QWidget::changeEvent(event);
}

} // namespace vorlen
