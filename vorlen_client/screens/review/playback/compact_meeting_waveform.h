#pragma once

#include <QList>
#include <QWidget>
#include <functional>

namespace vorlen {

// The playback bar's waveform: the fixed bars, cue markers and the playhead. A press seeks to
// the pressed fraction of the duration when a seek callback is set.
class CompactMeetingWaveform : public QWidget
{
public:
    explicit CompactMeetingWaveform(QWidget* parent = nullptr);

    // Repaints only when something it shows changed.
    void setData(qint64 positionMs, qint64 duration, QList<double> marks, QList<double> notes);
    void setSeek(std::function<void(double)> seek);
    double progress() const;
    const QList<double>& marks() const { return m_marks; }
    const QList<double>& notes() const { return m_notes; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    qint64 m_position = 0;
    qint64 m_duration = 1;
    QList<double> m_marks;
    QList<double> m_notes;
    std::function<void(double)> m_seek;
};

} // namespace vorlen
