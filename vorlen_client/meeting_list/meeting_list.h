#pragma once

#include "vorlen_client/meeting_list/meeting_list_actions.h"
#include "vorlen_client/meeting_list/meeting_list_data.h"

#include <QWidget>

class QDialog;
class QLabel;
class QMenu;
class QStackedWidget;

namespace vorlen {

class MeetingGridCard;
class MeetingListCard;
class MeetingListModel;
class MeetingListView;
class MeetingMenuButton;

// The meetings of the home screen and of team management, as rows with a menu each or as a grid
// of tiles. It calls no server: every choice goes to the host's callbacks.
class MeetingList : public QWidget
{
    Q_OBJECT

public:
    explicit MeetingList(MeetingListActions actions = {}, QWidget* parent = nullptr);
    ~MeetingList() override;

    // Replaces what is shown without rebuilding: the same meetings refetched update in place and
    // keep the scroll position; another list keeps the top meeting in view when it is still
    // there and starts at the top otherwise.
    void setData(const MeetingListData& data);
    void setActions(MeetingListActions actions);
    void scrollToTop();

    const MeetingListData& data() const { return m_data; }
    MeetingListView* view() const { return m_view; }

    // What clicking the menu glyph of a row does: the menu shown, or null (grid, trash without
    // rows, or a row whose last choice is still running).
    QMenu* openMenu(int row);
    // What choosing a menu item of a row does ("restore", "delete", "rename", "inbox", "trash").
    void runMenuAction(int row, const QString& value);
    // The confirmation or rename dialog opened by the last choice, while it is open.
    QDialog* openDialog() const;

private:
    void open(int row);
    void showMenu(int row, const QPoint& globalPos);
    void applyViewMode();
    void updateEmptyText();
    void replaceMeetings(const MeetingListData& data);

    MeetingListActions m_actions;
    MeetingListData m_data;
    MeetingListModel* m_model;
    QStackedWidget* m_pages;
    QLabel* m_empty;
    MeetingListView* m_view;
    MeetingListCard* m_listCard;
    MeetingGridCard* m_gridCard;
    MeetingMenuButton* m_menu;
};

} // namespace vorlen
