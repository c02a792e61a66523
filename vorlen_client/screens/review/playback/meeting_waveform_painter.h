#pragma once

#include <QColor>
#include <QList>
#include <QSizeF>
#include <array>

class QPainter;

namespace vorlen {

struct MeetingCue;
enum class MeetingCueKind;

// The compact waveform's drawing: 72 bars of fixed heights (nothing of the media is analysed),
// the cue markers and the playhead.
class MeetingWaveformPainter
{
public:
    static constexpr int barCount = 72;
    static constexpr double height = 32;

    struct Bar
    {
        double x;
        double top;
        double height;
        double width;
    };

    // The bar heights' random values in [0, 1): the same 72 for every meeting and every paint.
    static std::array<double, barCount> barValues();
    // Where each bar lies in a waveform of the given width.
    static std::array<Bar, barCount> bars(double width);
    // Whether bar i is drawn in the played colour at this progress (0 to 1).
    static bool isPlayed(int index, double progress) { return double(index) / barCount <= progress; }

    static void paint(QPainter& painter, const QSizeF& size, double progress, const QColor& played,
                      const QColor& idle, const QList<double>& marks, const QList<double>& notes);
};

// Each cue of the kind, in list order, as its position over duration, clamped to [0, 1].
QList<double> cueProgress(const QList<MeetingCue>& cues, double duration, MeetingCueKind kind);

} // namespace vorlen
