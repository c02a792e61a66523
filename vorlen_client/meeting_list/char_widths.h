#pragma once

#include <QFont>
#include <QFontMetricsF>
#include <QHash>
#include <QString>

namespace vorlen {

// Text widths of one font as the sum of each character's width, remembered per character.
// Shaping a string costs some 15 microseconds; rows of a long list are measured with this
// instead. It leaves out kerning, so it may differ from the shaped width by a little; cards
// decide their line breaks with it and cut what does not fit with an ellipsis when painting.
class CharWidths
{
public:
    explicit CharWidths(const QFont& font);

    qreal width(const QString& text) const;
    const QFontMetricsF& metrics() const { return m_metrics; }

private:
    QFontMetricsF m_metrics;
    mutable QHash<char16_t, qreal> m_widths;
};

} // namespace vorlen
