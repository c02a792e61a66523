/*
 * Measures and paints one transcript row: a tinted circle with the speaker's letter, a header with
 * label and time, and the wrapped text below. Measuring and painting both take the text from
 * textBlock, which keeps the broken lines for a row until its width or text changes, so the
 * reported height matches what is drawn. HeightEstimate guesses a height from the text's length
 * alone, without breaking lines. All of them share the helpers and fonts above the class code, and
 * a padding or font changed in just one place would put them out of step.
 */
#include "vorlen_client/screens/review/transcript/transcript_segment_delegate.h"

#include "vorlen_client/theme/current_colors.h"
#include "vorlen_client/theme/vorlen_text_style.h"
#include "vorlen_client/screens/review/transcript/transcript_segment_model.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>
#include <algorithm>
#include <cmath>

namespace vorlen {

namespace {

// A few screens of rows, so that repainting the highlight or scrolling back a little never
// breaks lines again, while a long scroll does not keep thousands of layouts.
constexpr int kKeptBlocks = 192;

// Fonts and metrics made once: measuring must not build them per row.
struct RowFonts
{
    RowFonts()
        : letter(VorlenTextStyle(13, QFont::DemiBold, std::nullopt, QColor()).font()),
          label(VorlenTextStyle(14, QFont::DemiBold, std::nullopt, QColor()).font()),
          time(VorlenTextStyle(12, QFont::Normal, std::nullopt, QColor()).font()),
          text(
              VorlenTextStyle(15, QFont::Normal, TranscriptSegmentDelegate::textLineHeight, QColor()).font()),
          textMetrics(text)
    {
        headerHeight = int(std::ceil(std::max(QFontMetricsF(label).height(), QFontMetricsF(time).height())));
        lineHeight = 15 * TranscriptSegmentDelegate::textLineHeight;
        // A typical sentence's width per character, for rows not measured yet.
        const QString sample =
            QStringLiteral("So the plan for next week is to finish the review and ship it.");
        // The sum of a whole sentence's advance over its length includes the spaces, which a
        // single letter's width would not.
        averageCharWidth = textMetrics.horizontalAdvance(sample) / qreal(sample.size());
    }

    QFont letter;
    QFont label;
    QFont time;
    QFont text;
    // Must stay declared after text: members are initialised in declaration order and this one is
    // built from it.
    QFontMetricsF textMetrics;
    int headerHeight = 0;
    qreal lineHeight = 0;
    qreal averageCharWidth = 0;
};

const RowFonts& rowFonts()
{
    // Made at the first call and not at program start, because Qt's font metrics need the
    // application object.
    static const RowFonts fonts;
    return fonts;
}

int textLeft()
{
    return TranscriptSegmentDelegate::padding + 2 * TranscriptSegmentDelegate::avatarRadius +
           TranscriptSegmentDelegate::columnGap;
}

int textWidthFor(int rowWidth)
{
    // At least 1, so that a row narrower than its paddings still gives a usable line width.
    return std::max(1, rowWidth - textLeft() - TranscriptSegmentDelegate::padding);
}

int rowHeightFor(int textHeight)
{
    const int column = rowFonts().headerHeight + TranscriptSegmentDelegate::headerGap + textHeight;
    // The avatar sets the lowest height; a text column taller than the circle takes over.
    return 2 * TranscriptSegmentDelegate::padding +
           std::max(2 * TranscriptSegmentDelegate::avatarRadius, column);
}

int textHeightFor(int lines)
{
    // Rounded up once for the whole block, not per line: 3 lines of 22.5 give 68, where rounding
    // each would give 69. No lines count as one.
    return int(std::ceil(std::max(1, lines) * rowFonts().lineHeight));
}

bool sameText(const QString& a, const QString& b)
{
    // Equal address and size settle the usual case, an unchanged string, without comparing
    // characters.
    return (a.constData() == b.constData() && a.size() == b.size()) || a == b;
}

} // namespace

TranscriptSegmentDelegate::TranscriptSegmentDelegate(QObject* parent) : QStyledItemDelegate(parent) {}

TranscriptSegmentDelegate::~TranscriptSegmentDelegate() = default;

// Works out the heights for small line counts in advance, so that estimating a short row costs one
// division and a lookup. The divisor is at least 1 character per line.
TranscriptSegmentDelegate::HeightEstimate::HeightEstimate(int width)
    : m_charsPerLine(std::max<qreal>(1, textWidthFor(width) / rowFonts().averageCharWidth))
{
    for (std::size_t lines = 0; lines < m_heightForLines.size(); ++lines)
        m_heightForLines[lines] = rowHeightFor(textHeightFor(int(lines)));
}

int TranscriptSegmentDelegate::HeightEstimate::operator()(qsizetype textLength) const
{
    // With 40 characters per line, 85 characters give 2.125, so 3 lines. An empty text gives 0,
    // whose entry equals that for one line.
    const auto lines = std::size_t(std::ceil(qreal(textLength) / m_charsPerLine));
    if (lines < m_heightForLines.size())
        return m_heightForLines[lines];
    return rowHeightFor(textHeightFor(int(lines)));
}

QString TranscriptSegmentDelegate::avatarLetter(const QString& speakerLabel)
{
    const QString trimmed = speakerLabel.trimmed();
    if (trimmed.isEmpty())
        return QStringLiteral("?");
    // One character, which may take two UTF-16 units.
    const qsizetype length = trimmed.at(0).isHighSurrogate() && trimmed.size() > 1 ? 2 : 1;
    return trimmed.left(length).toUpper();
}

// A block counts only while both width and text match, so a resize or an edited segment is noticed
// at the next request and nobody has to invalidate the cache. The returned reference points into
// m_blocks: use it before the next call, which may replace or clear blocks.
const TranscriptSegmentDelegate::TextBlock& TranscriptSegmentDelegate::textBlock(const QModelIndex& index,
                                                                                 int rowWidth) const
{
    const int width = textWidthFor(rowWidth);
    const QString text = index.data(Qt::DisplayRole).toString();
    auto found = m_blocks.find(index.row());
    if (found != m_blocks.end() && found->width == width && sameText(found->text, text))
        return *found;
    // The whole cache goes when a new row would exceed the limit. A stale block of a known row is
    // replaced instead, since that does not make the cache grow.
    if (found == m_blocks.end() && m_blocks.size() >= kKeptBlocks)
        m_blocks.clear();

    const RowFonts& fonts = rowFonts();
    auto layout = std::make_shared<QTextLayout>(text, fonts.text);
    QTextOption option;
    // A word wider than the column is broken inside rather than running past the edge.
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout->setTextOption(option);
    // Qt otherwise drops most of the layout data at endLayout() and has to work it out again for
    // drawing.
    layout->setCacheEnabled(true);
    int lines = 0;
    layout->beginLayout();
    for (QTextLine line = layout->createLine(); line.isValid(); line = layout->createLine()) {
        // Setting the width decides how much text the line takes, so it comes before reading its
        // ascent and descent and before the next createLine().
        line.setLineWidth(width);
        // Each line in the middle of its box of 1.5 times the size.
        const qreal natural = line.ascent() + line.descent();
        // For the second line, with a natural height of 18, this is 22.5 + (22.5 - 18) / 2 =
        // 24.75.
        line.setPosition(QPointF(0, lines * fonts.lineHeight + (fonts.lineHeight - natural) / 2));
        ++lines;
    }
    layout->endLayout();

    TextBlock block{text, width, textHeightFor(lines), std::move(layout)};
    return *m_blocks.insert(index.row(), std::move(block));
}

QSize TranscriptSegmentDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // The caller must put the row's real width into option.rect, as the line breaks and so the
    // height depend on it.
    const int width = option.rect.width();
    return QSize(width, rowHeightFor(textBlock(index, width).height));
}

QRect TranscriptSegmentDelegate::textRect(const QRect& rowRect, const QModelIndex& index) const
{
    const TextBlock& block = textBlock(index, rowRect.width());
    // Has to name the same place where paint draws the text, or positions taken from this
    // rectangle would be off.
    return QRect(rowRect.left() + textLeft(), rowRect.top() + padding + rowFonts().headerHeight + headerGap,
                 block.width, block.height);
}

void TranscriptSegmentDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                      const QModelIndex& index) const
{
    const VorlenColors& colors = currentVorlenColors();
    const RowFonts& fonts = rowFonts();
    const QRect row = option.rect;
    const bool current = index.data(TranscriptSegmentModel::CurrentRole).toBool();
    const QColor tone = index.data(TranscriptSegmentModel::ToneColorRole).value<QColor>();
    const QString label = index.data(TranscriptSegmentModel::SpeakerLabelRole).toString();
    const QString time = index.data(TranscriptSegmentModel::TimeTextRole).toString();

    // Font, pen, brush and opacity change below; without save and restore they would carry over to
    // whatever is painted next.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    if (current) {
        painter->setPen(Qt::NoPen);
        painter->setBrush(colors.accentSoft());
        painter->drawRoundedRect(QRectF(row).adjusted(0, 1, 0, -1), 12, 12);
    }
    if (option.state & QStyle::State_HasFocus) {
        painter->setPen(QPen(colors.accent(), 2));
        painter->setBrush(Qt::NoBrush);
        // Inset one pixel more than the highlight on each side, so that the outer edge of the
        // 2-pixel pen meets the highlight's edge.
        painter->drawRoundedRect(QRectF(row).adjusted(1, 2, -1, -2), 12, 12);
    }

    // The speaker's circle and letter.
    const QRectF circle(row.left() + padding, row.top() + padding, 2 * avatarRadius, 2 * avatarRadius);
    QColor fill = tone;
    // Scales the tone's own alpha instead of replacing it, so a translucent tone stays fainter.
    fill.setAlphaF(fill.alphaF() * avatarFillOpacity);
    painter->setPen(Qt::NoPen);
    painter->setBrush(fill);
    painter->drawEllipse(circle);
    painter->setFont(fonts.letter);
    painter->setPen(tone);
    painter->drawText(circle, Qt::AlignCenter, avatarLetter(label));

    // Label and time.
    const int left = row.left() + textLeft();
    const int width = textWidthFor(row.width());
    const QRect header(left, row.top() + padding, width, fonts.headerHeight);
    painter->setFont(fonts.time);
    const int timeWidth = int(std::ceil(QFontMetricsF(fonts.time).horizontalAdvance(time)));
    painter->setPen(colors.textMuted());
    painter->drawText(header, Qt::AlignRight | Qt::AlignVCenter, time);
    painter->setFont(fonts.label);
    painter->setPen(colors.textPrimary());
    // The time keeps its full width and the label gets the rest less a gap of 8: a width of 300
    // and a time of 30 leave 262.
    const int labelWidth = std::max(0, width - timeWidth - 8);
    const QString shownLabel = QFontMetrics(fonts.label).elidedText(label, Qt::ElideRight, labelWidth);
    painter->drawText(QRect(left, header.top(), labelWidth, header.height()),
                      Qt::AlignLeft | Qt::AlignVCenter, shownLabel);

    // The text.
    const TextBlock& block = textBlock(index, row.width());
    // Set only now, so the circle and header of a row that is not current stay at full strength
    // and just its text fades.
    if (!current)
        painter->setOpacity(fadedTextOpacity);
    painter->setPen(colors.textPrimary());
    // The layout takes its colour from the painter's pen, so kept blocks survive a colour change.
    // QRect::bottom() is top + height - 1, hence the + 1 to reach the first pixel below the
    // header.
    block.layout->draw(painter, QPointF(left, header.bottom() + 1 + headerGap));
    painter->restore();
}

} // namespace vorlen
