#pragma once

#include <QColor>
#include <QWidget>

namespace vorlen {

// The product's mark, drawn from resources/logo.svg in one colour at a square size.
class VorlenLogo : public QWidget
{
public:
    explicit VorlenLogo(int size, QWidget* parent = nullptr);

    void setColor(const QColor& color);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor m_color;
};

} // namespace vorlen
