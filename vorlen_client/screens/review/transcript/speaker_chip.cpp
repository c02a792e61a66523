/*
 * Draws one speaker as a focusable button filled with the speaker's tone, an icon before the
 * label. setSpeaker stores what to show and asks for layout and repaint; sizeHint and paintEvent
 * use the same font and paddings, so a label fits at the hinted width and is elided in a narrower
 * one.
 */
#include "vorlen_client/screens/review/transcript/speaker_chip.h"

#include "vorlen_client/l10n/vorlen_l10n.h"
#include "vorlen_client/theme/current_colors.h"
#include "vorlen_client/theme/vorlen_text_style.h"
#include "vorlen_client/widgets/material_icon.h"

#include <QFontMetricsF>
#include <QPainter>
#include <cmath>

namespace vorlen {

namespace {

constexpr int kPaddingLeft = 10;
constexpr int kPaddingRight = 12;
constexpr int kIconGap = 6;
constexpr qreal kRadius = 8;

QFont labelFont()
{
    return VorlenTextStyle(14, QFont::DemiBold, std::nullopt, QColor()).font();
}

} // namespace

SpeakerChip::SpeakerChip(QWidget* parent) : QAbstractButton(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

// The object name is empty until a first call gets through, so a first call whose values equal the
// initial fields still sets the tone and names.
void SpeakerChip::setSpeaker(const QString& speakerId, const QString& label, bool named)
{
    // Handed the same transcript at every rebuild of the screen: nothing to do then.
    if (speakerId == m_speakerId && label == m_label && named == m_named && !objectName().isEmpty())
        return;
    // Compared before m_label is overwritten. Only the label changes the width, as both icons fill
    // the same box.
    const bool resized = label != m_label;
    m_speakerId = speakerId;
    m_label = label;
    m_named = named;
    m_tone = speakerToneFor(speakerId);
    setObjectName(QStringLiteral("speakerChip-") + speakerId);
    setText(label);
    setAccessibleName(label);
    setAccessibleDescription(l10n().renameSpeaker());
    if (resized)
        updateGeometry();
    update();
}

QString SpeakerChip::iconName() const
{
    return m_named ? QStringLiteral("auto_awesome") : QStringLiteral("person_outline");
}

QSize SpeakerChip::sizeHint() const
{
    const qreal text = QFontMetricsF(labelFont()).horizontalAdvance(m_label);
    // Rounded up so that the label is not elided at this size: a text of 50.2 gives 10 + 16 + 6 +
    // 51 + 12 = 95.
    return QSize(kPaddingLeft + iconSize + kIconGap + int(std::ceil(text)) + kPaddingRight, chipHeight);
}

void SpeakerChip::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // A pen is centred on its path, so half a pixel inwards keeps the 1-pixel outline inside the
    // widget.
    const QRectF chip = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(QPen(m_tone.color(), 1));
    painter.setBrush(isDown() ? m_tone.color().darker(115) : m_tone.color());
    painter.drawRoundedRect(chip, kRadius, kRadius);
    if (hasFocus()) {
        painter.setPen(QPen(currentVorlenColors().accent(), 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), kRadius, kRadius);
    }

    const QRectF icon(kPaddingLeft, (chipHeight - iconSize) / 2.0, iconSize, iconSize);
    paintMaterialIcon(painter, icon, iconName(), m_tone.onColor());
    painter.setFont(labelFont());
    painter.setPen(m_tone.onColor());
    const QRectF text(icon.right() + kIconGap, 0, width() - icon.right() - kIconGap - kPaddingRight,
                      chipHeight);
    const QString shown = QFontMetricsF(labelFont()).elidedText(m_label, Qt::ElideRight, text.width());
    painter.drawText(text, Qt::AlignLeft | Qt::AlignVCenter, shown);
}

} // namespace vorlen
