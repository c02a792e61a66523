/*
 * Paints one search hit as two lines and reports the row height that fits them. paint draws the
 * selection and focus shapes first, then the header with the meeting's name on the left and the
 * place and time on the right, then the snippet. The snippet arrives with mark characters around
 * the matches, which markedRuns turns into plain text plus format ranges for a QTextLayout.
 * sizeHint and paint share the padding and gap constants, so a change to the layout must touch
 * both.
 */
#include "vorlen_client/screens/home/transcript_hit_delegate.h"

#include "vorlen_client/screens/home/transcript_hits_model.h"
#include "vorlen_client/theme/current_colors.h"

#include <QFontMetrics>
#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>
#include <cmath>

namespace vorlen {

namespace {

constexpr int kPadding = 10;
constexpr int kLineGap = 4;

QFont boldOf(QFont font)
{
    font.setWeight(QFont::DemiBold);
    return font;
}

// The snippet's text without marks, and the ranges the marks enclosed.
std::pair<QString, QList<QTextLayout::FormatRange>> markedRuns(const QString& marked, const QFont& font)
{
    // With S and E standing for the marks, "say ShelloE" gives the text "say hello" and one range,
    // start 4 and length 5. Positions count in the text without marks, since that is what gets
    // drawn. A start mark with no end leaves its text plain.
    QString text;
    QList<QTextLayout::FormatRange> ranges;
    const VorlenColors& colors = currentVorlenColors();
    qsizetype start = -1;
    for (const QChar c : marked) {
        if (c == TranscriptHit::markStart) {
            start = text.size();
        } else if (c == TranscriptHit::markEnd) {
            // An end mark with no start before it, or an empty pair, adds no range.
            if (start >= 0 && text.size() > start) {
                QTextLayout::FormatRange range;
                range.start = int(start);
                range.length = int(text.size() - start);
                range.format.setFont(boldOf(font));
                range.format.setBackground(colors.accentSoft());
                ranges.append(range);
            }
            start = -1;
        } else {
            text += c;
        }
    }
    return {text, ranges};
}

} // namespace

QSize TranscriptHitDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const
{
    // No width of its own: the list gives every row the viewport's width, and a row that asked
    // for more would push the time off to the side behind a horizontal scroll bar.
    const QFontMetrics metrics(option.font);
    // With a font height of 16 this is 20 + 32 + 4 = 56. The index plays no part, so rows of one
    // font are equally high, as the list's uniform item sizes require.
    return QSize(0, 2 * kPadding + 2 * metrics.height() + kLineGap);
}

void TranscriptHitDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                  const QModelIndex& index) const
{
    const VorlenColors& colors = currentVorlenColors();
    const QRect row = option.rect;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    if (option.state & (QStyle::State_Selected | QStyle::State_MouseOver)) {
        painter->setPen(Qt::NoPen);
        painter->setBrush(colors.surface());
        painter->drawRoundedRect(QRectF(row).adjusted(0, 1, 0, -1), 10, 10);
    }
    if (option.state & QStyle::State_HasFocus) {
        // The pen is 2 wide and centred on its path, so this shape lies one further in than the
        // fill, to keep the stroke inside the row.
        painter->setPen(QPen(colors.accent(), 2));
        painter->setBrush(Qt::NoBrush);
        painter->drawRoundedRect(QRectF(row).adjusted(1, 2, -1, -2), 10, 10);
    }

    const QFont font = option.font;
    const QFontMetrics metrics(font);
    const QRect text = row.adjusted(kPadding, kPadding, -kPadding, -kPadding);
    const QRect header(text.left(), text.top(), text.width(), metrics.height());

    // The meeting's name first, then where and when, muted; the name gives way when room runs out.
    const QString place = index.data(TranscriptHitsModel::PlaceRole).toString();
    const QString time = index.data(TranscriptHitsModel::TimeRole).toString();
    const QString detail = time.isEmpty() ? place : place + QStringLiteral(" · ") + time;
    // Rounded up: the whole-pixel advance can fall short of the text's real width, which elides it.
    const int detailWidth =
        std::min(int(std::ceil(QFontMetricsF(font).horizontalAdvance(detail))) + 1, header.width() / 2);
    const QFont bold = boldOf(font);
    // In a header 400 wide, a detail 122 wide leaves 400 - 122 - 12 = 266 for the name; a detail
    // capped at half leaves 188.
    const QString name =
        QFontMetrics(bold).elidedText(index.data(TranscriptHitsModel::MeetingNameRole).toString(),
                                      Qt::ElideRight, header.width() - detailWidth - 12);
    painter->setFont(bold);
    painter->setPen(colors.textPrimary());
    painter->drawText(header, Qt::AlignLeft | Qt::AlignVCenter, name);
    painter->setFont(font);
    painter->setPen(colors.textMuted());
    painter->drawText(header, Qt::AlignRight | Qt::AlignVCenter,
                      metrics.elidedText(detail, Qt::ElideRight, detailWidth));

    const auto [plain, ranges] =
        markedRuns(index.data(TranscriptHitsModel::MarkedSnippetRole).toString(), font);
    // Eliding at the right keeps the beginning in place, so the ranges still match the characters
    // that are kept.
    const QString shown = metrics.elidedText(plain, Qt::ElideRight, text.width());
    QTextLayout layout(shown, font);
    layout.setFormats(ranges);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    if (line.isValid())
        line.setLineWidth(text.width());
    layout.endLayout();
    painter->setPen(colors.textPrimary());
    // QRect's bottom() is top + height - 1, hence the extra 1 before the gap.
    layout.draw(painter, QPointF(text.left(), header.bottom() + 1 + kLineGap));
    painter->restore();
}

} // namespace vorlen
