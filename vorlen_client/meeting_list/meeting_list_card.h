#pragma once

#include "vorlen_client/meeting_list/meeting_meta_chips.h"
#include "vorlen_client/meeting_list/painted_text.h"
#include "vorlen_models/meeting.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QHash>
#include <QList>
#include <QStyledItemDelegate>
#include <functional>
#include <optional>

class QAbstractItemView;

namespace vorlen {

class MeetingListModel;

// Paints one list row as a card: status icon, name with duration, summary title, facts,
// chips and the menu glyph. Rows are 8 points apart; the gap is part of each row.
class MeetingListCard : public QStyledItemDelegate
{
    Q_OBJECT

public:
    static constexpr qreal cornerRadius = 12;
    static constexpr qreal padding = 14;
    static constexpr qreal rowGap = 8;
    static constexpr qreal iconSize = 44;
    static constexpr qreal menuButtonSize = 32;

    // Where everything goes in a card of a given width, relative to its top left corner.
    struct Layout
    {
        qreal height = 0;
        QRectF icon;
        QRectF menuButton;
        qreal columnLeft = 0;
        qreal columnWidth = 0;
        QString duration;
        PaintedText name;
        qreal nameTop = 0;
        std::optional<PaintedText> summary;
        qreal summaryTop = 0;
        PaintedText facts;
        qreal factsTop = 0;
        std::optional<MeetingMetaChips> chips;
        qreal chipsTop = 0;
    };

    static Layout layout(const Meeting& meeting, const QString& facts, qreal width,
                         const VorlenColors& colors, const VorlenL10n& texts);
    // The height layout() gives, found without breaking any text into lines.
    static qreal measure(const Meeting& meeting, const QString& facts, qreal width, const VorlenL10n& texts);
    // The same for a facts line known to take that many lines.
    static qreal measure(const Meeting& meeting, int factsLines, qreal width, const VorlenL10n& texts);
    // The facts line's width as cards measure it.
    static qreal factsWidth(const QString& facts);
    // At least factsWidth() of the meeting's facts at any time of day and age; none for dates
    // that it does not cover (years without four digits).
    static std::optional<qreal> factsWidthBound(const Meeting& meeting, const std::optional<QString>& folder,
                                                bool showFolderName, const VorlenL10n& texts);
    // The menu glyph's box inside a row's rectangle (which includes the gap below the card).
    static QRect menuButtonRect(const QRect& rowRect);
    // The shared card look: raised surface, 12-point corners, a 1-point outline.
    static void paintFrame(QPainter& painter, const QRectF& card, const VorlenColors& colors,
                           bool highlighted);

    MeetingListCard(const MeetingListModel* model, const QAbstractItemView* view, QObject* parent = nullptr);

    // Tells by meeting id whether the row's menu is waiting for its last choice.
    void setBusyCheck(std::function<bool(const QString&)> isBusy) { m_isBusy = std::move(isBusy); }

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    // Texts changed (another language): every row is measured again.
    void forgetMeasurements() { m_measured.clear(); }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    // A card's height and what it was measured from.
    struct Measured
    {
        Meeting meeting;
        std::optional<QString> folder;
        bool showFolderName = false;
        qreal height = 0;
    };

    const MeetingListModel* m_model;
    const QAbstractItemView* m_view;
    // By meeting id, for the width they were measured at: a refetched list, even with meetings
    // added or removed, measures only the meetings that changed.
    mutable QHash<QString, Measured> m_measured;
    std::function<bool(const QString&)> m_isBusy;
    mutable int m_measuredWidth = -1;
    mutable QDateTime m_now;
    mutable QElapsedTimer m_clock;
};

} // namespace vorlen
