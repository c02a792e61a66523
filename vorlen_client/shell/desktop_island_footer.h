#pragma once

#include <QPointer>
#include <QWidget>

namespace vorlen {

class DesktopIslandShadow;

// A floating panel for a footer: raised surface, thin outline, rounded corners that also clip
// the content, and soft shadows on whatever lies beneath it.
class DesktopIslandFooter : public QWidget
{
public:
    static constexpr int defaultMinimumHeight = 68;
    static constexpr int cornerRadius = 20;

    // With takeChildWidth the panel is as wide as its content; otherwise it takes the width
    // it is given.
    explicit DesktopIslandFooter(QWidget* child, bool takeChildWidth,
                                 int minimumHeight = defaultMinimumHeight, QWidget* parent = nullptr);
    ~DesktopIslandFooter() override;

    QWidget* child() const { return m_child; }
    bool takesChildWidth() const { return m_takeChildWidth; }

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void followWithShadow();

    QWidget* m_child;
    QWidget* m_clip;
    bool m_takeChildWidth;
    QPointer<DesktopIslandShadow> m_shadow;
};

} // namespace vorlen
