#pragma once

#include <QWidget>

namespace vorlen {

class VorlenLogo;

// The translucent left column of every signed-in desktop page: the logo at the top, then the
// column the screen gives, filling the rest.
class DesktopSidebar : public QWidget
{
public:
    static constexpr int sidebarWidth = 248;

    explicit DesktopSidebar(QWidget* column, QWidget* parent = nullptr);

    QWidget* column() const { return m_column; }

protected:
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    VorlenLogo* m_logo;
    QWidget* m_column;
};

} // namespace vorlen
