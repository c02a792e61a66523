#pragma once

#include <QWidget>

namespace vorlen {

// A thin rounded bar filled to a level (clamped to 0..1); a new level only repaints.
class FooterLevelBar : public QWidget
{
public:
    static constexpr int barHeight = 4;

    explicit FooterLevelBar(QWidget* parent = nullptr);

    void setLevel(double level);
    double level() const { return m_level; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double m_level = 0;
};

} // namespace vorlen
