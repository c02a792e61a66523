#include "vorlen_client/meeting_list/meeting_list_card.h"

#include "vorlen_client/l10n/vorlen_l10n.h"
#include "vorlen_client/library/meeting_formatters.h"
#include "vorlen_client/meeting_list/meeting_card_content.h"
#include "vorlen_client/meeting_list/meeting_list_model.h"
#include "vorlen_client/meeting_list/meeting_menu_button.h"
#include "vorlen_client/meeting_list/meeting_status_icon.h"
#include "vorlen_client/theme/current_colors.h"
#include "vorlen_client/theme/vorlen_text_theme.h"

#include <QAbstractItemView>
#include <QDateTime>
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

VorlenTextStyle durationStyle(const QColor& color)
{
    return VorlenTextTheme::sectionMeta(color);
}

} // namespace

MeetingListCard::Layout MeetingListCard::layout(const Meeting& meeting, const QString& facts, qreal width,
                                                const VorlenColors& colors, const VorlenL10n& texts)
{
    Layout result;
    result.columnLeft = padding + iconSize + kIconGap;
    const qreal menuLeft = width - kMenuInset - menuButtonSize;
    result.columnWidth = std::max(0.0, menuLeft - kMenuGap - result.columnLeft);

    result.duration = formatMeetingDuration(meeting.durationMs);
    const VorlenTextStyle durationFont = durationStyle(colors.textMuted());
    const qreal durationWidth = std::ceil(tabularTextWidth(durationFont.font(), result.duration));
    const qreal nameWidth = std::max(0.0, result.columnWidth - durationWidth - kDurationGap);

    qreal y = padding;
    result.nameTop = y;
    result.name = PaintedText::layout(meeting.displayName, VorlenTextTheme::listItem(colors.textPrimary()),
                                      nameWidth, 2);
    y += std::max(result.name.height(), result.name.lineHeight);
    if (const auto title = summaryTitle(meeting)) {
        y += kLineGap;
        result.summaryTop = y;
        result.summary = PaintedText::layout(*title, VorlenTextTheme::caption(colors.textPrimary()),
                                             result.columnWidth, 1);
        y += result.summary->height();
    }
    y += kLineGap;
    result.factsTop = y;
    result.facts =
        PaintedText::layout(facts, VorlenTextTheme::caption(colors.textMuted()), result.columnWidth, 2);
    y += result.facts.height();
    if (listCardShowsChips(meeting)) {
        y += kLineGap + 2;
        result.chipsTop = y;
        result.chips.emplace(meeting, false, colors, texts);
        y += result.chips->height(result.columnWidth);
    }
    const qreal column = y - padding;
    result.height = std::ceil(std::max(column, iconSize) + 2 * padding);
    const qreal top = padding + std::max(0.0, (column - iconSize) / 2);
    result.icon = QRectF(padding, top, iconSize, iconSize);
    // The column is centred against the icon when it is the shorter of the two.
    if (column < iconSize) {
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

QRect MeetingListCard::menuButtonRect(const QRect& rowRect)
{
    const qreal cardHeight = rowRect.height() - rowGap;
    return QRectF(rowRect.left() + rowRect.width() - kMenuInset - menuButtonSize,
                  rowRect.top() + (cardHeight - menuButtonSize) / 2, menuButtonSize, menuButtonSize)
        .toAlignedRect();
}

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
{
    connect(model, &QAbstractItemModel::modelReset, this, [this] { m_heights.clear(); });
    connect(model, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex& first, const QModelIndex& last) { forget(first.row(), last.row()); });
}

void MeetingListCard::forget(int first, int last)
{
    for (int row = std::max(0, first); row <= last && row < m_heights.size(); ++row)
        m_heights[row] = -1;
}

QSize MeetingListCard::sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const
{
    const int width = m_view->viewport()->width();
    const int row = index.row();
    if (width != m_measuredWidth || m_heights.size() != m_model->rowCount()) {
        m_measuredWidth = width;
        m_heights.fill(-1, m_model->rowCount());
    }
    if (m_heights.at(row) < 0) {
        const Meeting& meeting = m_model->meetingAt(row);
        const VorlenL10n texts = l10n();
        const QString facts = meetingListFacts(meeting, m_model->folderNameAt(row), m_model->showFolderName(),
                                               texts, QDateTime::currentDateTime());
        m_heights[row] = layout(meeting, facts, width, currentVorlenColors(), texts).height;
    }
    return QSize(width, int(m_heights.at(row) + rowGap));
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
    MeetingMenuButton::paintGlyph(*painter, placed.menuButton.translated(origin), colors,
                                  option.state & QStyle::State_MouseOver);
    painter->restore();
}

} // namespace vorlen
