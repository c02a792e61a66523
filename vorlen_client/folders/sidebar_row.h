#pragma once

#include <QRect>
#include <QString>
#include <QWidget>

class QToolButton;

namespace vorlen {

// One row of the sidebar tree: optional expansion arrow, icon, label, count pill and an optional
// trailing menu button. Painted in the colours of the moment, so theme changes need no restyling.
class SidebarRow : public QWidget
{
    Q_OBJECT

public:
    static constexpr int rowHeight = 36;
    static constexpr int arrowWidth = 20;
    static constexpr int iconSize = 18;

    // Left edge of the row's content at a depth (0 for a top-level folder).
    static int indentFor(int depth) { return 12 + 14 * depth; }

    explicit SidebarRow(const QString& icon, QWidget* parent = nullptr);

    QString icon() const { return m_icon; }
    QString label() const { return m_label; }
    int count() const { return m_count; }
    int depth() const { return m_depth; }
    bool isSelected() const { return m_selected; }
    bool hasChildren() const { return m_hasChildren; }
    bool isExpanded() const { return m_expanded; }
    // Null unless a menu button was asked for.
    QToolButton* menuButton() const { return m_menuButton; }

    void setIcon(const QString& icon);
    void setLabel(const QString& label);
    void setCount(int count);
    void setDepth(int depth);
    void setSelected(bool selected);
    void setHasChildren(bool hasChildren);
    void setExpanded(bool expanded);
    QToolButton* addMenuButton(const QString& objectName);

    // Where the arrow is drawn; empty without children.
    QRect arrowRect() const;
    // Where the icon is drawn: after the arrow, or after the arrow's blank below the top level.
    QRect iconRect() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void tapped();
    void toggleRequested();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    // The menu key and a right click open the trailing menu, when there is one.
    void contextMenuEvent(QContextMenuEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void placeMenuButton();
    void nameMenuButton();
    // Tells assistive technology that the row's selection or expansion changed.
    void announceState();

    QString m_icon;
    QString m_label;
    int m_count = 0;
    int m_depth = 0;
    bool m_selected = false;
    bool m_hasChildren = false;
    bool m_expanded = false;
    QToolButton* m_menuButton = nullptr;
};

} // namespace vorlen
