#include "vorlen_client/shell/app_footer_bar.h"

#include "vorlen_client/shell/shell_paint.h"
#include "vorlen_client/theme/current_colors.h"

#include <QPainter>
#include <QVBoxLayout>

namespace vorlen {

AppFooterBar::AppFooterBar(QWidget* child, QWidget* parent) : QWidget(parent), m_child(child)
{
    setObjectName(QStringLiteral("appFooterBar"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto* layout = new QVBoxLayout(this);
    // A desktop window has no unsafe areas to keep clear of: the margins are the whole inset.
    layout->setContentsMargins(16, 16, 16, 12);
    if (child)
        layout->addWidget(child);
}

void AppFooterBar::paintEvent(QPaintEvent*)
{
    const VorlenColors& colors = currentVorlenColors();
    QPainter painter(this);
    painter.fillRect(rect(), colors.background());
    painter.fillRect(QRect(0, 0, width(), 1), colorAtOpacity(colors.border(), 0.6));
}

} // namespace vorlen
