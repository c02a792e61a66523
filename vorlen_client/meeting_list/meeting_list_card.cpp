/*
 * Measures, lays out and paints a meeting as a full-width row with an icon, a text column and a
 * menu glyph. sizeHint computes heights through measure from shared font metrics, skips date
 * formatting where a width bound settles the line count, and caches the result by meeting id.
 * paint builds a full Layout for the row it draws. measure and layout walk the same stack of lines
 * and gaps in the same order, so a change to one needs the same change in the other, or rows get a
 * height that does not suit their content.
 */
#include "vorlen_client/meeting_list/meeting_list_card.h"

#include "vorlen_client/l10n/vorlen_l10n.h"
#include "vorlen_client/library/meeting_formatters.h"
#include "vorlen_client/meeting_list/char_widths.h"
#include "vorlen_client/meeting_list/meeting_card_content.h"
#include "vorlen_client/meeting_list/meeting_list_model.h"
#include "vorlen_client/meeting_list/meeting_menu_button.h"
#include "vorlen_client/meeting_list/meeting_status_icon.h"
#include "vorlen_client/theme/current_colors.h"
#include "vorlen_client/theme/vorlen_text_theme.h"

#include <QAbstractItemView>
#include <QDateTime>
#include <QFontMetricsF>
#include <QLocale>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

namespace vorlen {

namespace {

constexpr qreal kIconGap = 12;
constexpr qreal kMenuGap = 4;
constexpr qreal kMenuInset = 8;
constexpr qreal kDurationGap = 8;
constexpr qreal kLineGap = 4;
constexpr qreal kChipsGap = 6;

VorlenTextStyle durationStyle(const QColor& color)
{
    return VorlenTextTheme::sectionMeta(color);
}

// Fonts and metrics of the row texts, made once: measuring thousands of rows must not build
// them for each one. Colours play no part in measuring.
struct RowMetrics
{
    RowMetrics()
        : name(VorlenTextTheme::listItem(QColor()).font()),
          caption(VorlenTextTheme::caption(QColor()).font()), duration(durationStyle(QColor()).font()),
          nameLine(lineHeightOf(VorlenTextTheme::listItem(QColor()))),
          captionLine(lineHeightOf(VorlenTextTheme::caption(QColor())))
    {
        // Digits can differ in width, so the widest one stands for them all: in durations, and in
        // the date bounds, where the real digits are not known.
        for (char16_t digit = u'0'; digit <= u'9'; ++digit) {
            widestDigit = std::max(widestDigit, duration.horizontalAdvance(QChar(digit)));
            widestCaptionDigit = std::max(widestCaptionDigit, caption.width(QString(QChar(digit))));
        }
    }

    CharWidths name;
    CharWidths caption;
    QFontMetricsF duration;
    qreal nameLine;
    qreal captionLine;
    qreal widestDigit = 0;
    qreal widestCaptionDigit = 0;
};

// Built at the first call and not at program start, since fonts and their metrics need a
// QGuiApplication.
const RowMetrics& rowMetrics()
{
    static const RowMetrics metrics;
    return metrics;
}

// As paintTabularText places it.
qreal durationWidth(const QString& duration)
{
    // With a widest digit of 7 and a colon of 3, "12:05" takes 4 * 7 + 3 = 31, whichever digits it
    // holds.
    const RowMetrics& metrics = rowMetrics();
    qreal width = 0;
    for (const QChar c : duration)
        width += c.isDigit() ? metrics.widestDigit : metrics.duration.horizontalAdvance(c);
    return std::ceil(width);
}

// At most two lines: one when the text fits, two when it does not.
int lineCount(const CharWidths& widths, const QString& text, qreal width)
{
    // Empty text takes no line, nor does text in a column without width. The callers raise the
    // result to 1 for the name.
    if (text.isEmpty() || width <= 0)
        return 0;
    return widths.width(text) <= width ? 1 : 2;
}

// Horizontal split of a card, measured from its left edge: where the text column starts, how wide
// it is, and where the menu glyph starts.
struct Column
{
    qreal left;
    qreal width;
    qreal menuLeft;
};

// The column gets what the icon and the menu glyph leave. In a card too narrow for both its width
// is 0 and not negative, and lineCount then gives no lines.
Column columnFor(qreal width)
{
    const qreal left = MeetingListCard::padding + MeetingListCard::iconSize + kIconGap;
    const qreal menuLeft = width - kMenuInset - MeetingListCard::menuButtonSize;
    return {left, std::max(0.0, menuLeft - kMenuGap - left), menuLeft};
}

// The icon sets the least height, so a short column cannot make the card cut it off. Rounding up
// keeps sizeHint's conversion to int from losing part of a pixel.
qreal cardHeight(qreal column)
{
    return std::ceil(std::max(column, MeetingListCard::iconSize) + 2 * MeetingListCard::padding);
}

// Widths of the date parts of the facts at their widest, per language (see factsWidthBound).
struct DateBounds
{
    qreal dateTime = 0;
    qreal updated = 0;
};

// Measures each date form listed here with its digits at the widest digit's width, and keeps the
// widest form.
DateBounds dateBoundsFor(const VorlenL10n& texts)
{
    const CharWidths& caption = rowMetrics().caption;
    const qreal digit = rowMetrics().widestCaptionDigit;
    auto width = [&](const QString& text) { return caption.width(text); };
    // A number in a text as two digits at their widest, where the text holds a single 0.
    auto withTwoDigits = [&](const QString& text) {
        // A text 30 wide whose 0 is 6 wide, with a widest digit of 7, counts as 30 - 6 + 14 = 38.
        // This allows for numbers up to 99.
        return width(text) - width(QStringLiteral("0")) + 2 * digit;
    };

    qreal month = 0;
    for (int m = 1; m <= 12; ++m)
        month = std::max(month, width(meetingMonthAbbreviation(m)));
    // Four digits, a colon, a space and the wider of AM and PM; a clock without AM or PM is
    // narrower and so covered too.
    const qreal clock = 4 * digit + width(QStringLiteral(": ")) +
                        std::max(width(QStringLiteral("AM")), width(QStringLiteral("PM")));
    const qreal day = width(QStringLiteral(" ")) + 2 * digit + width(QStringLiteral(", "));
    DateBounds bounds;
    bounds.dateTime = clock + std::max({width(texts.today() + QStringLiteral(", ")),
                                        width(texts.yesterday() + QStringLiteral(", ")),
                                        month + day + 4 * digit + width(QStringLiteral(" · "))});
    bounds.updated =
        std::max({width(texts.updatedJustNow()), withTwoDigits(texts.updatedMinutesAgo(0)),
                  withTwoDigits(texts.updatedHoursAgo(0)), withTwoDigits(texts.updatedDaysAgo(0)),
                  width(texts.updated() + QLatin1Char(' ')) + bounds.dateTime});
    return bounds;
}

// Years of four digits, the widest the bound allows for.
bool plainYear(qint64 ms)
{
    // Outside these limits factsWidthBound gives no bound, and sizeHint measures the formatted
    // text instead.
    constexpr qint64 year1000 = -30'610'224'000'000;
    constexpr qint64 year9998 = 253'370'764'800'000;
    return ms > year1000 && ms < year9998;
}

} // namespace

// Counts the lines the facts take in this width's column and leaves the height to the overload
// that takes a line count.
qreal MeetingListCard::measure(const Meeting& meeting, const QString& facts, qreal width,
                               const VorlenL10n& texts)
{
    return measure(meeting, lineCount(rowMetrics().caption, facts, columnFor(width).width), width, texts);
}

qreal MeetingListCard::factsWidth(const QString& facts)
{
    return rowMetrics().caption.width(facts);
}

// Adds up the parts of the facts, with the dates at their widest. The sum must not fall below the
// real width, or sizeHint would reserve one line where layout places two. A sum that is too large
// only costs the formatting it was meant to save.
std::optional<qreal> MeetingListCard::factsWidthBound(const Meeting& meeting,
                                                      const std::optional<QString>& folder,
                                                      bool showFolderName, const VorlenL10n& texts)
{
    if (!plainYear(meeting.start) || !plainYear(meeting.updatedAt))
        return std::nullopt;
    // Made once per language, since each measures twelve months and several phrases. Texts that
    // are not Swedish use the English bounds.
    static const DateBounds english = dateBoundsFor(VorlenL10n::of(QLocale(QLocale::English)));
    static const DateBounds swedish = dateBoundsFor(VorlenL10n::of(QLocale(QLocale::Swedish)));
    const DateBounds& dates = texts.isSwedish() ? swedish : english;
    const CharWidths& caption = rowMetrics().caption;
    const qreal separator = caption.width(QStringLiteral(" · "));
    // With dates of 120 and 170, separators of 10, a duration of 30 and a language of 40, the sum
    // is 120 + 10 + 30 + 10 + 40 + 10 + 170 = 390. A folder name of 50 adds 60 with its separator.
    qreal bound = dates.dateTime + separator + caption.width(formatMeetingDuration(meeting.durationMs)) +
                  separator + caption.width(formatMeetingLanguage(meeting.language, texts)) + separator +
                  dates.updated;
    if (showFolderName && folder && !folder->isEmpty())
        bound += caption.width(*folder) + separator;
    return bound;
}

// Adds the heights layout uses without building painted text. With a name line of 20 and caption
// lines of 16, a one-line name, a summary and one facts line give 20 + (4 + 16) + (4 + 16) = 60,
// before cardHeight adds the padding.
qreal MeetingListCard::measure(const Meeting& meeting, int factsLines, qreal width, const VorlenL10n& texts)
{
    const RowMetrics& metrics = rowMetrics();
    const Column column = columnFor(width);
    const QString duration = formatMeetingDuration(meeting.durationMs);
    // The duration shares the first line with the name, so the name has to fit beside it.
    const qreal nameWidth = std::max(0.0, column.width - durationWidth(duration) - kDurationGap);
    qreal height = std::max(1, lineCount(metrics.name, meeting.displayName, nameWidth)) * metrics.nameLine;
    if (const auto title = summaryTitle(meeting); title && column.width > 0)
        height += kLineGap + metrics.captionLine;
    height += kLineGap + factsLines * metrics.captionLine;
    if (listCardShowsChips(meeting))
        height += kChipsGap + MeetingMetaChips::heightFor(meeting, false, texts, column.width);
    return cardHeight(height);
}

// Positions are relative to the card's top left corner. y moves down by the fixed line heights
// that measure uses, not by the height of the laid-out texts, so that both arrive at the same
// total.
MeetingListCard::Layout MeetingListCard::layout(const Meeting& meeting, const QString& facts, qreal width,
                                                const VorlenColors& colors, const VorlenL10n& texts)
{
    Layout result;
    const Column place = columnFor(width);
    result.columnLeft = place.left;
    result.columnWidth = place.width;
    const qreal menuLeft = place.menuLeft;

    result.duration = formatMeetingDuration(meeting.durationMs);
    const qreal nameWidth = std::max(0.0, result.columnWidth - durationWidth(result.duration) - kDurationGap);

    qreal y = padding;
    result.nameTop = y;
    const RowMetrics& metrics = rowMetrics();
    const int nameLines = std::max(1, lineCount(metrics.name, meeting.displayName, nameWidth));
    result.name = PaintedText::layout(meeting.displayName, VorlenTextTheme::listItem(colors.textPrimary()),
                                      nameWidth, nameLines);
    y += nameLines * metrics.nameLine;
    if (const auto title = summaryTitle(meeting); title && result.columnWidth > 0) {
        y += kLineGap;
        result.summaryTop = y;
        result.summary = PaintedText::layout(*title, VorlenTextTheme::caption(colors.textPrimary()),
                                             result.columnWidth, 1);
        y += metrics.captionLine;
    }
    y += kLineGap;
    result.factsTop = y;
    const int factsLines = lineCount(metrics.caption, facts, result.columnWidth);
    result.facts = PaintedText::layout(facts, VorlenTextTheme::caption(colors.textMuted()),
                                       result.columnWidth, factsLines);
    y += factsLines * metrics.captionLine;
    if (listCardShowsChips(meeting)) {
        y += kChipsGap;
        result.chipsTop = y;
        result.chips.emplace(meeting, false, colors, texts);
        y += result.chips->height(result.columnWidth);
    }
    // y started at the top padding, which cardHeight adds itself, so it comes off here.
    const qreal column = y - padding;
    result.height = cardHeight(column);
    // Beside a column of 60, an icon of 40 starts 10 below the padding. Beside a column shorter
    // than itself it stays at the padding.
    const qreal top = padding + std::max(0.0, (column - iconSize) / 2);
    result.icon = QRectF(padding, top, iconSize, iconSize);
    // The column is centred against the icon when it is the shorter of the two.
    if (column < iconSize) {
        // A column of 20 beside an icon of 40 moves down by 10. The tops of a missing summary or
        // missing chips move too, but paint does not read them.
        const qreal shift = (iconSize - column) / 2;
        result.nameTop += shift;
        result.summaryTop += shift;
        result.factsTop += shift;
        result.chipsTop += shift;
    }
    result.menuButton =
        QRectF(menuLeft, (result.height - menuButtonSize) / 2, menuButtonSize, menuButtonSize);
    return result;
}

// Gives the view the glyph's area for clicks. It repeats layout's placing in the view's
// coordinates, so the two have to change together. rowRect includes the gap under the card, which
// comes off before centring.
QRect MeetingListCard::menuButtonRect(const QRect& rowRect)
{
    const qreal cardHeight = rowRect.height() - rowGap;
    return QRectF(rowRect.left() + rowRect.width() - kMenuInset - menuButtonSize,
                  rowRect.top() + (cardHeight - menuButtonSize) / 2, menuButtonSize, menuButtonSize)
        .toAlignedRect();
}

// Also frames the tiles of the grid. Highlighting changes the outline's colour and not its width,
// so the card keeps its shape.
void MeetingListCard::paintFrame(QPainter& painter, const QRectF& card, const VorlenColors& colors,
                                 bool highlighted)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    const QRectF edge = card.adjusted(0.5, 0.5, -0.5, -0.5);
    shape.addRoundedRect(edge, cornerRadius, cornerRadius);
    painter.fillPath(shape, colors.surfaceRaised());
    painter.setPen(QPen(highlighted ? colors.accent() : colors.border(), 1));
    painter.drawPath(shape);
    painter.restore();
}

MeetingListCard::MeetingListCard(const MeetingListModel* model, const QAbstractItemView* view,
                                 QObject* parent)
    : QStyledItemDelegate(parent), m_model(model), m_view(view)
{}

// Reuses a stored height only when the meeting, its folder and the folder setting all match. The
// language is not part of that check, which is why MeetingList calls forgetMeasurements when it
// changes.
QSize MeetingListCard::sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const
{
    const int width = m_view->viewport()->width();
    const int row = index.row();
    // Heights hold for one width, so a new width empties the cache. Meetings that left the list
    // keep their entries until the size limit: with 100 rows the cache is emptied once it holds
    // more than 264.
    if (width != m_measuredWidth || m_measured.size() > 2 * m_model->rowCount() + 64) {
        m_measuredWidth = width;
        m_measured.clear();
    }
    const Meeting& meeting = m_model->meetingAt(row);
    const std::optional<QString> folder = m_model->folderNameAt(row);
    const bool showFolderName = m_model->showFolderName();
    const auto known = m_measured.constFind(meeting.id);
    if (known != m_measured.cend() && known->meeting == meeting && known->folder == folder &&
        known->showFolderName == showFolderName)
        return QSize(width, int(known->height + rowGap));

    const VorlenL10n texts = l10n();
    qreal height = 0;
    // Formatting the dates is the dearest part of measuring; a facts line that fits on one line
    // even with its dates at their widest needs no formatting.
    const std::optional<qreal> bound = factsWidthBound(meeting, folder, showFolderName, texts);
    // A bound of 390 in a column of 400 proves that one line is enough. A bound of 450 proves
    // nothing, as the real text may be shorter, so it is formatted and measured.
    if (bound && *bound <= columnFor(width).width) {
        height = measure(meeting, 1, width, texts);
    } else {
        // The facts' ages move slowly; one clock reading serves a whole layout pass.
        if (!m_clock.isValid() || m_clock.elapsed() > 1000) {
            m_now = QDateTime::currentDateTime();
            m_clock.start();
        }
        height =
            measure(meeting, meetingListFacts(meeting, folder, showFolderName, texts, m_now), width, texts);
    }
    m_measured.insert(meeting.id, Measured{meeting, folder, showFolderName, height});
    return QSize(width, int(height + rowGap));
}

void MeetingListCard::paint(QPainter* painter, const QStyleOptionViewItem& option,
                            const QModelIndex& index) const
{
    const int row = index.row();
    const Meeting& meeting = m_model->meetingAt(row);
    const VorlenColors& colors = currentVorlenColors();
    const VorlenL10n texts = l10n();
    const QString facts = meetingListFacts(meeting, m_model->folderNameAt(row), m_model->showFolderName(),
                                           texts, QDateTime::currentDateTime());
    // The item's rect includes the gap that sizeHint added, so it comes off before anything is
    // placed.
    const QRectF card(option.rect.left(), option.rect.top(), option.rect.width(),
                      option.rect.height() - rowGap);
    const Layout placed = layout(meeting, facts, card.width(), colors, texts);

    const bool focused = (option.state & QStyle::State_HasFocus) && m_view->hasFocus();
    paintFrame(*painter, card, colors, focused);
    painter->save();
    painter->setClipRect(card);
    const QPointF origin = card.topLeft();
    MeetingStatusIcon::paint(*painter, placed.icon.translated(origin), meeting.status, colors);

    const qreal left = origin.x() + placed.columnLeft;
    placed.name.paint(*painter, QPointF(left, origin.y() + placed.nameTop), placed.columnWidth,
                      colors.textPrimary());
    const VorlenTextStyle durationFont = durationStyle(colors.textMuted());
    // Right-aligned in the whole column, at the height of the name's first line. The name was laid
    // out narrower to leave this room.
    paintTabularText(*painter,
                     QRectF(left, origin.y() + placed.nameTop, placed.columnWidth, placed.name.lineHeight),
                     durationFont.font(), placed.duration, colors.textMuted(), Qt::AlignRight);
    if (placed.summary)
        placed.summary->paint(*painter, QPointF(left, origin.y() + placed.summaryTop), placed.columnWidth,
                              colors.textPrimary());
    placed.facts.paint(*painter, QPointF(left, origin.y() + placed.factsTop), placed.columnWidth,
                       colors.textMuted());
    if (placed.chips)
        placed.chips->paint(*painter, QPointF(left, origin.y() + placed.chipsTop), placed.columnWidth,
                            colors);
    // Until a busy check is set, the glyph is drawn as not busy.
    MeetingMenuButton::paintGlyph(*painter, placed.menuButton.translated(origin), colors,
                                  option.state & QStyle::State_MouseOver, m_isBusy && m_isBusy(meeting.id));
    painter->restore();
}

} // namespace vorlen
