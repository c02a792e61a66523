#pragma once

#include <QWidget>
#include <array>

class QVariantAnimation;

namespace vorlen {

// A row of level segments, lit from the left. A change of level only repaints: each segment
// fades between its unlit and lit colour on its own.
class AudioInputMeter : public QWidget
{
public:
    static constexpr int segmentCount = 24;
    static constexpr int segmentHeight = 6;
    static constexpr int segmentGap = 3;
    static constexpr int fadeMs = 80;

    explicit AudioInputMeter(QWidget* parent = nullptr);

    // The level clamped to 0..1, in segments, rounded to the nearest.
    static int litSegments(double level);

    void setLevel(double level);
    double level() const { return m_level; }
    int litCount() const { return m_lit; }
    // How far segment i has turned to its lit colour: 0 unlit, 1 lit, between while it fades.
    double segmentLight(int index) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double m_level = 0;
    int m_lit = 0;
    std::array<double, segmentCount> m_light{};
    std::array<QVariantAnimation*, segmentCount> m_fades{};
};

} // namespace vorlen
