#include "vorlen_client/shell/desktop_sidebar.h"

#include "vorlen_client/shell/shell_paint.h"
#include "vorlen_client/theme/current_colors.h"
#include "vorlen_client/widgets/vorlen_logo.h"

#include <QEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace vorlen {

DesktopSidebar::DesktopSidebar(QWidget* column, QWidget* parent)
    : QWidget(parent), m_logo(new VorlenLogo(36)), m_column(column)
{
    setObjectName(QStringLiteral("desktopSidebar"));
    setFixedWidth(sidebarWidth);
    m_logo->setColor(currentVorlenColors().textPrimary());

    auto* layout = new QVBoxLayout(this);
    // The right edge keeps its 1-point line clear of the column.
    layout->setContentsMargins(0, 36, 1, 0);
    layout->setSpacing(24);
    layout->addWidget(m_logo, 0, Qt::AlignHCenter);
    if (column)
        layout->addWidget(column, 1);
    else
        layout->addStretch(1);
}

void DesktopSidebar::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::ApplicationPaletteChange)
        m_logo->setColor(currentVorlenColors().textPrimary());
    QWidget::changeEvent(event);
}

void DesktopSidebar::paintEvent(QPaintEvent*)
{
    // Qt Widgets cannot blur a sibling's pixels, so the translucent surface lies over the page
    // background alone; over that plain background a blur would change nothing anyway.
    const VorlenColors& colors = currentVorlenColors();
    QPainter painter(this);
    painter.fillRect(rect(), colorAtOpacity(colors.surface(), 0.72));
    painter.fillRect(QRect(width() - 1, 0, 1, height()), colorAtOpacity(colors.border(), 0.45));
}

} // namespace vorlen
