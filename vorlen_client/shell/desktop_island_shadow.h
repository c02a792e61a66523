#pragma once

#include <QMargins>
#include <QWidget>

namespace vorlen {

// The two soft shadows under a floating island panel. A sibling stacked just below the panel,
// so the shadows fall over whatever lies beneath it; it takes no clicks.
class DesktopIslandShadow : public QWidget
{
public:
    explicit DesktopIslandShadow(QWidget* parent = nullptr);

    // How far the shadows reach beyond the panel on each side.
    static QMargins reach();

    void setPanelRadius(qreal radius);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    qreal m_radius = 20;
};

} // namespace vorlen
