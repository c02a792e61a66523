#pragma once

#include <QColor>
#include <QString>

class QFont;
class QPainter;
class QPointF;

namespace vorlen {

// A pill with one line of 11-point text, cut with an ellipsis when it does not fit.
class MeetingChip
{
public:
    static constexpr qreal height = 20;
    static constexpr qreal horizontalPadding = 8;

    MeetingChip(const QString& label, const QColor& background, const QColor& foreground);

    static QFont font();

    const QString& label() const { return m_label; }
    const QColor& background() const { return m_background; }
    const QColor& foreground() const { return m_foreground; }

    // The chip's width for its label, at most maxWidth.
    qreal width(qreal maxWidth) const { return widthFor(m_label, maxWidth); }
    static qreal widthFor(const QString& label, qreal maxWidth);
    void paint(QPainter& painter, const QPointF& topLeft, qreal width, const QColor& outline) const;

    friend bool operator==(const MeetingChip&, const MeetingChip&) = default;

private:
    QString m_label;
    QColor m_background;
    QColor m_foreground;
};

} // namespace vorlen
