/*
 * Draws the closed face of a device picker, from the shadow up to the box, icon, text and arrow.
 * The device's name is the button's own text. The size hint and paintEvent use the same paddings
 * and gaps, so they have to change together.
 */
#include "vorlen_client/screens/record/views/input_device_selector_shell.h"

#include "vorlen_client/shell/shell_paint.h"
#include "vorlen_client/theme/current_colors.h"
#include "vorlen_client/theme/vorlen_text_scale.h"
#include "vorlen_client/theme/vorlen_text_style.h"
#include "vorlen_client/widgets/material_icon.h"

#include <QFontMetrics>
#include <QPainter>

namespace vorlen {

namespace {

constexpr qreal kRadius = 12;
constexpr int kIcon = 20;
constexpr int kArrow = 22;
constexpr int kPadding = 14;

QFont faceFont()
{
    return vorlenTextScaleStyle(VorlenTextScaleRole::bodyMedium, currentVorlenColors()).font();
}

} // namespace

InputDeviceSelectorShell::InputDeviceSelectorShell(QWidget* parent) : ShellButton(parent)
{
    setObjectName(QStringLiteral("inputDeviceSelector"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(faceHeight);
    setFont(faceFont());
}

QSize InputDeviceSelectorShell::sizeHint() const
{
    // The fixed parts add up to 88 pixels, just what paintEvent takes from the width when enabled,
    // so at this width the name fits uncut.
    return {kPadding * 2 + kIcon + 10 + fontMetrics().horizontalAdvance(text()) + 8 + kArrow, faceHeight};
}

QSize InputDeviceSelectorShell::minimumSizeHint() const
{
    // Of the 40, 18 go to the gaps beside the text and 22 are left for the text itself.
    return {kPadding * 2 + kIcon + kArrow + 40, faceHeight};
}

void InputDeviceSelectorShell::paintEvent(QPaintEvent*)
{
    const VorlenColors& colors = currentVorlenColors();
    const bool enabled = isEnabled();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The half pixel centres a one-pixel outline on whole pixels and keeps it sharp. Enabled, two
    // more pixels are left free at the bottom for the shadow.
    const QRectF face = QRectF(rect()).adjusted(0.5, 0.5, -0.5, enabled ? -2.5 : -0.5);
    if (enabled) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(colorAtOpacity(QColor(Qt::black), 0.06));
        // This has to come before the face, which is painted over it.
        painter.drawRoundedRect(face.translated(0, 2), kRadius, kRadius);
    }
    QPen outline(showsFocusRing() ? colors.accent() : colors.border(), showsFocusRing() ? 2 : 1);
    painter.setPen(outline);
    painter.setBrush(enabled ? colors.surface() : colorAtOpacity(colors.surface(), 0.6));
    painter.drawRoundedRect(face, kRadius, kRadius);

    const QColor iconColor = enabled ? colors.textPrimary() : colorAtOpacity(colors.textMuted(), 0.6);
    // Taken from the face and not the widget: at height 44 the middle is 21 when enabled and 22
    // when disabled.
    const qreal middle = face.center().y();
    paintMaterialIcon(painter, QRectF(kPadding, middle - kIcon / 2.0, kIcon, kIcon), QStringLiteral("mic"),
                      iconColor);

    const int textLeft = kPadding + kIcon + 10;
    // Without the arrow the name gets 30 more pixels.
    const int textRight = width() - kPadding - (enabled ? kArrow + 8 : 0);
    painter.setFont(font());
    painter.setPen(enabled ? colors.textPrimary() : colors.textMuted());
    // The metrics belong to the same font the painter was just given, so the cut matches what is
    // drawn; qMax guards against a face narrower than its icons.
    const QString shown = fontMetrics().elidedText(text(), Qt::ElideRight, qMax(0, textRight - textLeft));
    painter.drawText(QRectF(textLeft, face.top(), textRight - textLeft, face.height()),
                     Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, shown);
    if (enabled)
        paintMaterialIcon(painter, QRectF(width() - kPadding - kArrow, middle - kArrow / 2.0, kArrow, kArrow),
                          QStringLiteral("arrow_drop_down"), colors.textMuted());
}

} // namespace vorlen
