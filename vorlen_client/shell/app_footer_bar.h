#pragma once

#include <QWidget>

namespace vorlen {

// A full-width bar along the bottom of a page, on the page background with a line along its top.
class AppFooterBar : public QWidget
{
public:
    explicit AppFooterBar(QWidget* child, QWidget* parent = nullptr);

    QWidget* child() const { return m_child; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QWidget* m_child;
};

} // namespace vorlen
