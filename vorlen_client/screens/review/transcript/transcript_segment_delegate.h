#pragma once

#include <QHash>
#include <QStyledItemDelegate>
#include <array>
#include <memory>

class QTextLayout;

namespace vorlen {

// Paints one segment row: the speaker's letter in a circle of its tone, the label and start time
// over the wrapped text, the row being played on a highlight and the others' text slightly
// faded. Rows are measured here; the text of each row is broken into lines once per width.
class TranscriptSegmentDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    // Around each row's content; rows' contents are twice this apart.
    static constexpr int padding = 8;
    static constexpr int avatarRadius = 18;
    static constexpr int columnGap = 12;
    static constexpr int headerGap = 6;
    static constexpr qreal textLineHeight = 1.5;
    static constexpr qreal fadedTextOpacity = 0.92;
    static constexpr qreal avatarFillOpacity = 0.15;

    explicit TranscriptSegmentDelegate(QObject* parent = nullptr);
    ~TranscriptSegmentDelegate() override;

    // A row's height at a width from its text's length alone, for rows not shown yet; made once
    // per width, as every row of a long transcript is estimated.
    class HeightEstimate
    {
    public:
        explicit HeightEstimate(int width);
        int operator()(qsizetype textLength) const;

    private:
        qreal m_charsPerLine;
        std::array<int, 16> m_heightForLines;
    };
    // The letter in a row's circle: the first character of the label's first word, upper-cased,
    // or "?" for a blank label.
    static QString avatarLetter(const QString& speakerLabel);

    // Where the row's text is, in the coordinates of its rectangle.
    QRect textRect(const QRect& rowRect, const QModelIndex& index) const;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    // Exact: breaks the text into lines at option.rect's width.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // Fonts or texts of the moment changed: lines are broken again.
    void forgetLayouts() { m_blocks.clear(); }

private:
    struct TextBlock
    {
        QString text;
        int width = -1;
        int height = 0;
        std::shared_ptr<QTextLayout> layout;
    };

    const TextBlock& textBlock(const QModelIndex& index, int rowWidth) const;

    mutable QHash<int, TextBlock> m_blocks;
};

} // namespace vorlen
