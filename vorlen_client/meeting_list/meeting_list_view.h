#pragma once

#include <QListView>
#include <QPersistentModelIndex>
#include <functional>

namespace vorlen {

// The scrolling view under a meeting list or grid. A click on a card opens its meeting, a click
// on a row's menu glyph asks for its menu; Return opens and the menu key asks for the menu of
// the current row. For assistive technology each meeting is an item whose default action opens it
// (MeetingListAccessible).
class MeetingListView : public QListView
{
    Q_OBJECT

public:
    // Each takes an item's rectangle and its row and gives a rectangle in the same coordinates.
    using RectFor = std::function<QRect(const QRect& itemRect, int row)>;

    explicit MeetingListView(QWidget* parent = nullptr);

    // Where a click counts as one on the card (the rest of an item is gap).
    void setCardRect(RectFor cardRect) { m_cardRect = std::move(cardRect); }
    // Where the menu glyph is; unset for views without menus.
    void setMenuButtonRect(RectFor menuRect) { m_menuRect = std::move(menuRect); }

    // In viewport coordinates; empty for an invalid row or without menus.
    QRect cardRect(int row) const;
    QRect menuButtonRect(int row) const;
    bool hasMenus() const { return bool(m_menuRect); }
    // Asks for the menu of `row`, placed under its menu glyph.
    void requestMenu(int row);

signals:
    void openRequested(int row);
    void menuRequested(int row, const QPoint& globalPos);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    RectFor m_cardRect;
    RectFor m_menuRect;
    QPersistentModelIndex m_pressed;
};

} // namespace vorlen
