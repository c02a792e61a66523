#pragma once

#include "vorlen_client/shell/shell_button.h"

#include <QColor>
#include <QPointF>
#include <optional>

class QVariantAnimation;

namespace vorlen {

// A round button of the recording footer: an icon on a filled circle, or a turning progress arc
// while busy. A disabled one takes no presses; so does a busy one.
class FooterCircleButton : public ShellButton
{
public:
    explicit FooterCircleButton(int diameter, QWidget* parent = nullptr);

    // A Material icon by its ligature name ("pause", "stop").
    void setGlyph(const QString& glyph);
    QString glyph() const { return m_glyph; }
    // None takes the theme's accent and on-accent colours, read at paint time.
    void setColors(std::optional<QColor> fill, std::optional<QColor> foreground);
    void setBusy(bool busy);
    bool isBusy() const { return m_busy; }
    // The tooltip and the name for assistive technology.
    void setLabel(const QString& label);

    int diameter() const { return m_diameter; }
    QColor fillColor() const;
    QColor foregroundColor() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool hitButton(const QPoint& pos) const override;

private:
    void runSpin();

    int m_diameter;
    QString m_glyph;
    std::optional<QColor> m_fill;
    std::optional<QColor> m_foreground;
    bool m_busy = false;
    QVariantAnimation* m_spin;
    QVariantAnimation* m_ripple;
    QPointF m_rippleCentre;
};

} // namespace vorlen
