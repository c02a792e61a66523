/*
 * Draws an icon by writing its name as text in the icon font, where a ligature replaces the
 * letters with one glyph. Direct painting, pixmap icons and labels share one font setup.
 */
#include "vorlen_client/widgets/material_icon.h"

#include "vorlen_client/resources/vorlen_fonts.h"

#include <QFont>
#include <QIcon>
#include <QLabel>
#include <QPainter>
#include <QPixmap>

namespace vorlen {

QFont materialIconFont(int pixelSize)
{
    QFont font(QString::fromLatin1(vorlenIconFontFamily));
    font.setPixelSize(pixelSize);
    font.setStyleStrategy(QFont::NoFontMerging); // a missing glyph must not fall back to text
    return font;
}

void paintMaterialIcon(QPainter& painter, const QRectF& box, const QString& name, const QColor& color)
{
    // Save and restore keep the caller's font and pen unchanged.
    painter.save();
    painter.setFont(materialIconFont(int(qMin(box.width(), box.height()))));
    painter.setPen(color);
    painter.drawText(box, Qt::AlignCenter, name);
    painter.restore();
}

QIcon makeMaterialIcon(const QString& name, int pixelSize, const QColor& color)
{
    QIcon icon;
    // One pixmap each for normal and double density screens: a size of 24 gives 24 and 48 pixels.
    for (const qreal scale : {1.0, 2.0}) {
        QPixmap pixmap(QSize(pixelSize, pixelSize) * scale);
        // With the ratio set, painting uses logical units, so the same box fits both pixmaps.
        pixmap.setDevicePixelRatio(scale);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        paintMaterialIcon(painter, QRectF(0, 0, pixelSize, pixelSize), name, color);
        painter.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

QLabel* makeMaterialIconLabel(const QString& name, int pixelSize, const QColor& color)
{
    auto* label = new QLabel(name);
    label->setFont(materialIconFont(pixelSize));
    label->setAlignment(Qt::AlignCenter);
    label->setFixedSize(pixelSize, pixelSize);
    if (color.isValid())
        label->setStyleSheet(
            QStringLiteral("color: %1; background: transparent;").arg(color.name(QColor::HexArgb)));
    return label;
}

} // namespace vorlen
