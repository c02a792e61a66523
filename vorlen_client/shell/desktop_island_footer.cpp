/*
 * Draws a rounded, translucent panel around one child widget and keeps a separate shadow widget
 * aligned behind it. The shadow is a sibling under the same parent, because a child could not
 * paint outside the panel's bounds. Moves, resizes, and changes of visibility, stacking or parent
 * arrive in event(), which calls followWithShadow() to bring the shadow back in step. The child
 * sits in an inner host whose mask is rebuilt on each resize.
 */
#include "vorlen_client/shell/desktop_island_footer.h"

#include "vorlen_client/shell/desktop_island_shadow.h"
#include "vorlen_client/shell/shell_paint.h"
#include "vorlen_client/theme/current_colors.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRegion>
#include <QVBoxLayout>

namespace vorlen {

DesktopIslandFooter::DesktopIslandFooter(QWidget* child, bool takeChildWidth, int minimumHeight,
                                         QWidget* parent)
    : QWidget(parent), m_child(child), m_clip(new QWidget(this)), m_takeChildWidth(takeChildWidth)
{
    setObjectName(QStringLiteral("islandFooter"));
    setAttribute(Qt::WA_NoSystemBackground);
    setMinimumHeight(minimumHeight);
    setSizePolicy(takeChildWidth ? QSizePolicy::Maximum : QSizePolicy::Expanding, QSizePolicy::Fixed);

    // The content sits inside the 1-point outline, in a host whose mask rounds its corners.
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(1, 1, 1, 1);
    outer->addWidget(m_clip);
    auto* inner = new QVBoxLayout(m_clip);
    inner->setContentsMargins(0, 0, 0, 0);
    if (child)
        inner->addWidget(child, 0, Qt::AlignVCenter);

    if (parent)
        followWithShadow();
}

DesktopIslandFooter::~DesktopIslandFooter()
{
    // The host owns the shadow, so it would outlive the panel if not deleted here. If the host
    // destroyed it first, the QPointer is null and the delete does nothing.
    delete m_shadow.data();
}

bool DesktopIslandFooter::event(QEvent* event)
{
    switch (event->type()) {
    case QEvent::ParentChange:
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::ZOrderChange:
        followWithShadow();
        break;
    default:
        break;
    }
    return QWidget::event(event);
}

void DesktopIslandFooter::followWithShadow()
{
    QWidget* host = parentWidget();
    if (!host) {
        delete m_shadow.data();
        return;
    }
    if (!m_shadow) {
        m_shadow = new DesktopIslandShadow(host);
        m_shadow->setPanelRadius(cornerRadius);
    } else if (m_shadow->parentWidget() != host) {
        m_shadow->setParent(host);
    }
    // Both widgets use the host's coordinates: a panel at (100, 500) sized 300 by 68 gets a shadow
    // at (68, 480) sized 364 by 132.
    m_shadow->setGeometry(geometry().marginsAdded(DesktopIslandShadow::reach()));
    m_shadow->setVisible(isVisibleTo(host));
    m_shadow->stackUnder(this);
}

void DesktopIslandFooter::paintEvent(QPaintEvent*)
{
    const VorlenColors& colors = currentVorlenColors();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(colorAtOpacity(colors.border(), 0.55), 1));
    painter.setBrush(colorAtOpacity(colors.surfaceRaised(), 0.96));
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), cornerRadius, cornerRadius);
}

void DesktopIslandFooter::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    QPainterPath rounded;
    // The host starts 1 point in, so a radius of 19 keeps its corners concentric with the panel's
    // 20.
    const qreal radius = cornerRadius - 1;
    // The host fills the panel inside its outline.
    rounded.addRoundedRect(QRectF(0, 0, width() - 2, height() - 2), radius, radius);
    m_clip->setMask(QRegion(rounded.toFillPolygon().toPolygon()));
}

} // namespace vorlen
