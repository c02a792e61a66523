/*
 * Draws a decorative waveform with playback progress, cue markers and a playhead. Bar heights come
 * from a fixed seed and are laid out for the given width, while vertical positions use the class's
 * constant height and not the size passed in. Later layers cover earlier ones: bars, round marks,
 * triangular notes, then the playhead.
 */
#include "vorlen_client/screens/review/playback/meeting_waveform_painter.h"

#include "vorlen_models/meeting_cue.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <random>

namespace vorlen {

std::array<double, MeetingWaveformPainter::barCount> MeetingWaveformPainter::barValues()
{
    // mt19937 is fully specified, so the shape is the same with every standard library.
    std::mt19937 generator(7);
    std::array<double, barCount> values{};
    // The top 24 bits over 2^24 stay below 1. The standard distributions are avoided because their
    // algorithms differ between libraries.
    for (double& value : values)
        value = double(generator() >> 8) / double(1u << 24);
    return values;
}

std::array<MeetingWaveformPainter::Bar, MeetingWaveformPainter::barCount>
MeetingWaveformPainter::bars(double width)
{
    const double g = width / (barCount * 1.6);
    const std::array<double, barCount> values = barValues();
    std::array<Bar, barCount> result{};
    for (int i = 0; i < barCount; ++i) {
        // Heights run from 6.4 to just under 32, centred vertically. At a width of 576, g is 576 /
        // 115.2 = 5, so bars are 5 wide and 8 apart, with the first centre at 2.5.
        const double h = (values[i] * 0.8 + 0.2) * height;
        result[i] = Bar{i * 1.6 * g + g / 2, (height - h) / 2, h, g};
    }
    return result;
}

void MeetingWaveformPainter::paint(QPainter& painter, const QSizeF& size, double progress,
                                   const QColor& played, const QColor& idle, const QList<double>& marks,
                                   const QList<double>& notes)
{
    const double w = size.width();
    painter.setRenderHint(QPainter::Antialiasing);
    const std::array<Bar, barCount> all = bars(w);
    for (int i = 0; i < barCount; ++i) {
        const Bar& bar = all[i];
        // At progress 0 the first bar already counts as played; at 0.5 bars 0 to 36 do.
        QPen pen(isPlayed(i, progress) ? played : idle, bar.width, Qt::SolidLine, Qt::RoundCap);
        painter.setPen(pen);
        painter.drawLine(QPointF(bar.x, bar.top), QPointF(bar.x, bar.top + bar.height));
    }
    painter.setPen(Qt::NoPen);
    painter.setBrush(played);
    for (double mark : marks)
        painter.drawEllipse(QPointF(std::clamp(mark, 0.0, 1.0) * w, 3), 3, 3);
    painter.setBrush(QColor(0xFF, 0x57, 0x22));
    for (double note : notes) {
        const double x = std::clamp(note, 0.0, 1.0) * w;
        QPainterPath triangle;
        triangle.moveTo(x, 0);
        triangle.lineTo(x + 4, 7);
        triangle.lineTo(x - 4, 7);
        triangle.closeSubpath();
        painter.drawPath(triangle);
    }
    painter.setPen(QPen(played, 2));
    const double x = std::clamp(progress, 0.0, 1.0) * w;
    painter.drawLine(QPointF(x, 0), QPointF(x, height));
}

QList<double> cueProgress(const QList<MeetingCue>& cues, double duration, MeetingCueKind kind)
{
    QList<double> fractions;
    for (const MeetingCue& cue : cues) {
        // The duration must be in the unit of positionMs: 30000 of 120000 gives 0.25. An unknown
        // duration of 0 puts the cues at the start instead of dividing by zero.
        if (cue.kind == kind)
            fractions.append(duration > 0 ? std::clamp(double(cue.positionMs) / duration, 0.0, 1.0) : 0.0);
    }
    return fractions;
}

} // namespace vorlen
