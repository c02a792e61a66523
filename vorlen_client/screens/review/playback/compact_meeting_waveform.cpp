/*
 * Shows playback progress and cue marks as a waveform and turns a press into a seek position.
 * setData stores the values that paintEvent hands to the shared painter, and mousePressEvent uses
 * the same duration to convert a place on the widget into milliseconds.
 */
#include "vorlen_client/screens/review/playback/compact_meeting_waveform.h"

#include "vorlen_client/screens/review/playback/meeting_waveform_painter.h"
#include "vorlen_client/theme/current_colors.h"

#include <QMouseEvent>
#include <QPainter>
#include <algorithm>

namespace vorlen {

CompactMeetingWaveform::CompactMeetingWaveform(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("compactMeetingWaveform"));
    setFixedHeight(int(MeetingWaveformPainter::height));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QSize CompactMeetingWaveform::sizeHint() const
{
    return {240, int(MeetingWaveformPainter::height)};
}

void CompactMeetingWaveform::setData(qint64 positionMs, qint64 duration, QList<double> marks,
                                     QList<double> notes)
{
    // Taken before the members are overwritten. Progress is compared, not position: going from 500
    // of 1000 to 1000 of 2000 stays at 0.5 and needs no repaint. The cue lists are likewise
    // compared before they are moved from.
    const double before = progress();
    const bool sameCues = marks == m_marks && notes == m_notes;
    m_position = positionMs;
    m_duration = duration;
    m_marks = std::move(marks);
    m_notes = std::move(notes);
    if (before != progress() || !sameCues)
        update();
}

void CompactMeetingWaveform::setSeek(std::function<void(double)> seek)
{
    m_seek = std::move(seek);
    setCursor(m_seek ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

double CompactMeetingWaveform::progress() const
{
    // A duration of zero or less counts as no progress, which avoids dividing by zero.
    return m_duration > 0 ? double(m_position) / double(m_duration) : 0.0;
}

void CompactMeetingWaveform::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const VorlenColors& colors = currentVorlenColors();
    MeetingWaveformPainter::paint(painter, size(), progress(), colors.accent(), colors.border(), m_marks,
                                  m_notes);
}

void CompactMeetingWaveform::mousePressEvent(QMouseEvent* event)
{
    if (!m_seek || width() <= 0)
        return;
    const double fraction = std::clamp(event->position().x() / width(), 0.0, 1.0);
    // The callback receives milliseconds, not the fraction: a press at 60 of 240 pixels in a
    // 120000 ms recording gives 30000.
    m_seek(fraction * double(m_duration));
}

} // namespace vorlen
