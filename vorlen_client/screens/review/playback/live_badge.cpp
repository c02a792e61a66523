/*
 * Draws the live pill by hand and reports a size that fits its label. sizeHint and paintEvent
 * share labelFont and the same horizontal distances, so a change to one has to be made in the
 * other.
 */
#include "vorlen_client/screens/review/playback/live_badge.h"

#include "vorlen_client/l10n/vorlen_l10n.h"
#include "vorlen_client/theme/current_colors.h"

#include <QEvent>
#include <QFontMetrics>
#include <QPainter>

namespace vorlen {

LiveBadge::LiveBadge(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("liveBadge"));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QFont LiveBadge::labelFont() const
{
    QFont font = this->font();
    font.setPixelSize(11);
    font.setWeight(QFont::DemiBold);
    return font;
}

QSize LiveBadge::sizeHint() const
{
    const QFontMetrics metrics(labelFont());
    // Left padding 8, dot 6, gap 5, the text, right padding 8: a label 24 pixels wide makes the
    // badge 51 wide.
    return {8 + 6 + 5 + metrics.horizontalAdvance(l10n().liveLabel()) + 8, metrics.height() + 8};
}

void LiveBadge::changeEvent(QEvent* event)
{
    // The translated label may have another width, so the layout must ask for the size again.
    if (event->type() == QEvent::LanguageChange)
        updateGeometry();
    QWidget::changeEvent(event);
}

void LiveBadge::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor danger = currentVorlenColors().danger();
    QColor pill = danger;
    pill.setAlphaF(0.12);
    painter.setPen(Qt::NoPen);
    painter.setBrush(pill);
    painter.drawRoundedRect(rect(), height() / 2.0, height() / 2.0);
    painter.setBrush(danger);
    painter.drawEllipse(QRectF(8, (height() - 6) / 2.0, 6, 6));
    painter.setPen(danger);
    painter.setFont(labelFont());
    // The text starts at 19, which is the 8 + 6 + 5 before it in sizeHint.
    painter.drawText(QRectF(19, 0, width() - 19, height()), Qt::AlignVCenter | Qt::AlignLeft,
                     l10n().liveLabel());
}

} // namespace vorlen
