/*
 * Paints a 40 by 40 rounded square with a person icon and runs the given action on each click.
 * Hover changes the fill, and keyboard focus replaces the border with a thicker accent line. The
 * tooltip and accessible name carry the same translated text, because the button shows no words.
 */
#include "vorlen_client/shell/desktop_profile_button.h"

#include "vorlen_client/l10n/vorlen_l10n.h"
#include "vorlen_client/theme/current_colors.h"
#include "vorlen_client/widgets/language_change.h"
#include "vorlen_client/widgets/material_icon.h"

#include <QPainter>

namespace vorlen {

DesktopProfileButton::DesktopProfileButton(std::function<void()> onTap, QWidget* parent)
    : ShellButton(parent), m_onTap(std::move(onTap))
{
    setObjectName(QStringLiteral("profileButton"));
    relabelOnLanguageChange(this, [this] {
        const QString name = l10n().account();
        setToolTip(name);
        setAccessibleName(name);
    });
    setCursor(Qt::PointingHandCursor);
    setFixedSize(40, 40);
    connect(this, &QAbstractButton::clicked, this, [this] {
        // Calling an empty std::function throws, so a button made without an action ignores
        // clicks.
        if (m_onTap)
            m_onTap();
    });
}

QSize DesktopProfileButton::sizeHint() const
{
    return {40, 40};
}

void DesktopProfileButton::paintEvent(QPaintEvent*)
{
    const VorlenColors& colors = currentVorlenColors();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(showsFocusRing() ? QPen(colors.accent(), 1.5) : QPen(colors.border(), 1));
    painter.setBrush(underMouse() ? colors.surfaceRaised() : colors.surface());
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
    // An inset of 10 on each side centres the 20-point icon in the fixed 40-point square.
    paintMaterialIcon(painter, QRectF(10, 10, 20, 20), QStringLiteral("person"), colors.textPrimary());
}

} // namespace vorlen
