#pragma once

#include "vorlen_client/theme/vorlen_colors.h"

#include <QColor>
#include <QFont>
#include <QString>
#include <QWidget>
#include <optional>

namespace vorlen {

// A filled circle, or a pill when its text is wider, with centred text: the numbered takeaway
// marks, a speaker's initial, the participant count, the key point dot (no text). Colours are
// palette roles read at paint time, or fixed colours (speaker tones).
class SummaryBadge : public QWidget
{
public:
    // `height` is also the smallest width; `horizontalPadding` applies once text is wider.
    SummaryBadge(int height, const QFont& font, int horizontalPadding = 0, QWidget* parent = nullptr);

    void setText(const QString& text);
    const QString& text() const { return m_text; }
    void setFill(VorlenColorRole role);
    void setFill(const QColor& color);
    void setForeground(VorlenColorRole role);
    void setForeground(const QColor& color);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void updateWidth();

    int m_height;
    QFont m_font;
    int m_padding;
    QString m_text;
    std::optional<VorlenColorRole> m_fillRole;
    QColor m_fill;
    std::optional<VorlenColorRole> m_foregroundRole;
    QColor m_foreground;
};

} // namespace vorlen
