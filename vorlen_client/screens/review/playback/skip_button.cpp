/*
 * Paints a skip button whose direction comes from the sign of its seconds: negative is back,
 * positive is forward. It does no seeking itself; the owner reacts to the click and can read the
 * amount from seconds().
 */
#include "vorlen_client/screens/review/playback/skip_button.h"

#include "vorlen_client/l10n/vorlen_l10n.h"
#include "vorlen_client/theme/current_colors.h"
#include "vorlen_client/widgets/material_icon.h"

#include <QEvent>
#include <QPainter>

namespace vorlen {

SkipButton::SkipButton(int seconds, QWidget* parent) : QAbstractButton(parent), m_seconds(seconds)
{
    setObjectName(seconds < 0 ? QStringLiteral("skipBackButton") : QStringLiteral("skipForwardButton"));
    setMinimumSize(30, 30);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    relabel();
}

void SkipButton::relabel()
{
    // Only the sign picks the text, which speaks of 15 seconds, so the label matches the drawn
    // number for -15 and 15.
    const QString label = m_seconds < 0 ? l10n().back15Seconds() : l10n().forward15Seconds();
    setToolTip(label);
    setAccessibleName(label);
}

void SkipButton::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        relabel();
    QAbstractButton::changeEvent(event);
}

void SkipButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor muted = currentVorlenColors().textMuted();
    if (!isEnabled())
        muted.setAlphaF(0.45);
    const QRectF square((width() - 24) / 2.0, (height() - 24) / 2.0, 24, 24);
    painter.save();
    if (m_seconds > 0) {
        // Together these map x to 2 * centre - x, mirroring the icon in place: in a button 30
        // wide, 4 becomes 26. The restore() below undoes this before the number is drawn, or its
        // digits would be mirrored too.
        painter.translate(square.center().x() * 2, 0);
        painter.scale(-1, 1);
    }
    paintMaterialIcon(painter, square.adjusted(1, 1, -1, -1), QStringLiteral("replay"), muted);
    painter.restore();
    QFont font = painter.font();
    font.setPixelSize(7);
    font.setWeight(QFont::DemiBold);
    painter.setFont(font);
    painter.setPen(muted);
    painter.drawText(square.translated(0, 1), Qt::AlignCenter, QString::number(std::abs(m_seconds)));
    if (hasFocus()) {
        painter.setPen(QPen(currentVorlenColors().textPrimary(), 1));
        painter.setBrush(Qt::NoBrush);
        // The half-pixel inset keeps the 1 wide outline on whole pixels inside the button.
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
    }
}

} // namespace vorlen
