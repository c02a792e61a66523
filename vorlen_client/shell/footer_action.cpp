/*
 * Paints an icon and a label side by side and runs the given action on a click. The same padding,
 * icon and gap constants feed sizeHint and paintEvent, so the width asked for is the width the
 * painting needs; change them together.
 */
#include "vorlen_client/shell/footer_action.h"

#include "vorlen_client/shell/shell_paint.h"
#include "vorlen_client/theme/current_colors.h"
#include "vorlen_client/widgets/material_icon.h"

#include <QFontMetrics>
#include <QPainter>

namespace vorlen {
namespace {

constexpr int kPadding = 8;
constexpr int kIcon = 16;
constexpr int kGap = 6;

} // namespace

FooterAction::FooterAction(const QString& iconName, const QString& label, std::function<void()> onPressed,
                           QWidget* parent)
    : ShellButton(parent), m_iconName(iconName), m_onPressed(std::move(onPressed))
{
    setText(label);
    setAccessibleName(label);
    setFont(shellFont(12, QFont::Medium));
    setCursor(Qt::PointingHandCursor);
    setMinimumHeight(32);
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (m_onPressed)
            m_onPressed();
    });
}

// The fixed parts add up to 8 + 16 + 6 + 8 = 38, so a label 50 pixels wide asks for 88 by 32.
QSize FooterAction::sizeHint() const
{
    const int label = QFontMetrics(font()).horizontalAdvance(text());
    return {kPadding + kIcon + kGap + label + kPadding, 32};
}

void FooterAction::paintEvent(QPaintEvent*)
{
    const VorlenColors& colors = currentVorlenColors();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Hover and keyboard focus share one filled background; there is no separate outline.
    if (underMouse() || showsFocusRing()) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(colors.surface());
        painter.drawRoundedRect(QRectF(rect()), 8, 8);
    }
    const QColor ink = colors.textMuted();
    paintMaterialIcon(painter, QRectF(kPadding, (height() - kIcon) / 2.0, kIcon, kIcon), m_iconName, ink);
    painter.setFont(font());
    painter.setPen(ink);
    // The text starts at 8 + 16 + 6 = 30, just past the icon and its gap, and stops 8 before the
    // right edge.
    painter.drawText(rect().adjusted(kPadding + kIcon + kGap, 0, -kPadding, 0),
                     Qt::AlignVCenter | Qt::AlignLeft, text());
}

} // namespace vorlen
