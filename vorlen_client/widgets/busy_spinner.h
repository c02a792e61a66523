#pragma once

#include <QWidget>

class QTimer;

namespace vorlen {

// A small turning arc in the accent colour, shown while something loads. It only ticks while
// it is visible.
class BusySpinner : public QWidget
{
public:
    explicit BusySpinner(int size = 28, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QTimer* m_timer;
    int m_angle = 0;
};

} // namespace vorlen
