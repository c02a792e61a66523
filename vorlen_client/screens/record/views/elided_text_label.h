#pragma once

#include "vorlen_client/theme/vorlen_colors.h"
#include "vorlen_client/theme/vorlen_text_style.h"

#include <QWidget>

namespace vorlen {

// Text in up to a given number of lines, the last one cut with an ellipsis; painted in a palette
// colour read at paint time, so it follows the theme.
class ElidedTextLabel : public QWidget
{
public:
    ElidedTextLabel(const VorlenTextStyle& style, VorlenColorRole role, int maxLines,
                    QWidget* parent = nullptr);

    void setText(const QString& text);
    QString text() const { return m_text; }
    int maxLines() const { return m_maxLines; }
    // The lines as painted at the current width.
    QStringList shownLines() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    VorlenTextStyle m_style;
    VorlenColorRole m_role;
    int m_maxLines;
    QString m_text;
};

} // namespace vorlen
