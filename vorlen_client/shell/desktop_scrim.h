#pragma once

#include <QWidget>

namespace vorlen {

// The dimmed page under an open drawer; a press anywhere on it asks to close the drawer.
class DesktopScrim : public QWidget
{
    Q_OBJECT
public:
    explicit DesktopScrim(QWidget* parent = nullptr);

signals:
    void pressed();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
};

} // namespace vorlen
