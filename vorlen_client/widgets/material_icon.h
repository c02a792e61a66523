#pragma once

#include <QColor>

class QFont;
class QIcon;
class QLabel;
class QPainter;
class QRectF;
class QString;

namespace vorlen {

// Icons are glyphs of the embedded Material Icons font, named by their ligature
// ("search", "folder", "more_horiz").
QFont materialIconFont(int pixelSize);
void paintMaterialIcon(QPainter& painter, const QRectF& box, const QString& name, const QColor& color);
// A label showing one icon; its colour comes from the style sheet unless one is given.
// An icon for buttons that take a QIcon; drawn once, so re-make it when the theme changes.
QIcon makeMaterialIcon(const QString& name, int pixelSize, const QColor& color);
QLabel* makeMaterialIconLabel(const QString& name, int pixelSize, const QColor& color = {});

} // namespace vorlen
