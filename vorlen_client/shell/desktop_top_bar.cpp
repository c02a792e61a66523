/*
 * Builds a single row in which the leading widget takes all spare width; without one, a stretch
 * takes it, so the actions stay at the far end in list order.
 */
#include "vorlen_client/shell/desktop_top_bar.h"

#include <QHBoxLayout>

namespace vorlen {

DesktopTopBar::DesktopTopBar(QWidget* leading, const QList<QWidget*>& actions, QWidget* parent)
    : QWidget(parent), m_leading(leading)
{
    setObjectName(QStringLiteral("desktopTopBar"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 10, 16, 8);
    row->setSpacing(8);
    if (leading)
        row->addWidget(leading, 1);
    else
        row->addStretch(1);
    for (QWidget* action : actions)
        row->addWidget(action, 0, Qt::AlignVCenter);
}

} // namespace vorlen
