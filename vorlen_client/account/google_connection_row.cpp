/*
 * Draws a clickable row by hand from a few stored values. setContent() and setBusy() only store
 * state and request a repaint, and paintEvent() derives icons, colours and texts from it. While
 * the row is busy, an endless animation supplies the spinner's angle and triggers the repaints.
 */
#include "vorlen_client/account/google_connection_row.h"

#include "vorlen_client/account/row_paint.h"
#include "vorlen_client/shell/shell_paint.h"
#include "vorlen_client/theme/current_colors.h"
#include "vorlen_client/widgets/material_icon.h"

#include <QPainter>
#include <QVariantAnimation>

namespace vorlen {

namespace {

constexpr int kSpinnerSize = 20;

} // namespace

GoogleConnectionRow::GoogleConnectionRow(QWidget* parent)
    : ShellButton(parent), m_spin(new QVariantAnimation(this))
{
    setObjectName(QStringLiteral("googleConnectionRow"));
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // One turn of 360 degrees takes 900 ms, and the loop count of -1 repeats it until
    // setBusy(false) stops it.
    m_spin->setStartValue(0);
    m_spin->setEndValue(360);
    m_spin->setDuration(900);
    m_spin->setLoopCount(-1);
    connect(m_spin, &QVariantAnimation::valueChanged, this, [this] { update(); });
}

// The title is stored as the button's text, where paintEvent() and title() read it. The subtitle
// is merely painted, so it is also given to screen readers as the description.
void GoogleConnectionRow::setContent(bool connected, const QString& title, const QString& subtitle)
{
    m_connected = connected;
    setText(title);
    m_subtitle = subtitle;
    setAccessibleName(title);
    setAccessibleDescription(subtitle);
    update();
}

// Busy does not disable the row: clicks are still sent, and the receiver has to ignore them. The
// final update() matters when stopping, because the halted animation no longer asks for the
// repaint that removes the spinner.
void GoogleConnectionRow::setBusy(bool busy)
{
    m_busy = busy;
    if (busy)
        m_spin->start();
    else
        m_spin->stop();
    update();
}

QSize GoogleConnectionRow::sizeHint() const
{
    return {260, 76};
}

void GoogleConnectionRow::paintEvent(QPaintEvent*)
{
    const VorlenColors& colors = currentVorlenColors();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset puts the edge on pixel centres, which keeps a thin line sharp. Hovering
    // has no effect while busy.
    paintRowBackground(painter, QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), false, underMouse() && !m_busy,
                       showsFocusRing());
    paintMaterialIcon(painter, QRectF(10, (height() - 22) / 2.0, 22, 22),
                      m_connected ? QStringLiteral("check_circle") : QStringLiteral("link"),
                      m_connected ? colors.accent() : colors.textMuted());

    const QRectF end(width() - 10 - kSpinnerSize, (height() - kSpinnerSize) / 2.0, kSpinnerSize,
                     kSpinnerSize);
    if (m_busy) {
        painter.setPen(QPen(colors.accent(), 2.0, Qt::SolidLine, Qt::RoundCap));
        // Angles are in sixteenths of a degree and count anticlockwise from three o'clock, so the
        // minus sign makes the spinner turn clockwise. At 90 the arc starts at -1440, which is six
        // o'clock, and spans 4320, three quarters of a circle.
        painter.drawArc(end.adjusted(2, 2, -2, -2), -m_spin->currentValue().toInt() * 16, 270 * 16);
    } else {
        paintMaterialIcon(painter, end,
                          m_connected ? QStringLiteral("refresh") : QStringLiteral("open_in_new"),
                          colors.textMuted());
    }

    const int left = 42;
    // Text ends 8 before the end icon: at a width of 260 this is 222, leaving 180 for the text
    // from 42 on.
    const int right = width() - 10 - kSpinnerSize - 8;
    painter.setFont(shellFont(14, QFont::DemiBold));
    painter.setPen(colors.textPrimary());
    const QRect titleBox(left, 8, right - left, 22);
    painter.drawText(titleBox, Qt::AlignLeft | Qt::AlignVCenter,
                     painter.fontMetrics().elidedText(text(), Qt::ElideRight, titleBox.width()));
    painter.setFont(shellFont(12, QFont::Normal));
    painter.setPen(colors.textMuted());
    // Two lines at most: the hints are sentences.
    const QRect subtitleBox(left, 32, right - left, height() - 38);
    // Wrapped text that does not fit the box is cut off; at the hinted height of 76 the box is 38
    // high.
    painter.drawText(subtitleBox, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, m_subtitle);
}

} // namespace vorlen
