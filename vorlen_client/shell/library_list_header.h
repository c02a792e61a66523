#pragma once

#include "vorlen_client/library/meetings_view_mode.h"
#include "vorlen_models/sort_mode.h"

#include <QWidget>
#include <functional>

class QLabel;

namespace vorlen {

class DesktopPillSortButton;
class DesktopViewModeToggle;

// The 72-point row over a meeting list: its title and count on the left, the sort pill and the
// list/grid switch on the right. It shows what its screen's state says and hands every choice
// straight back to it.
class LibraryListHeader : public QWidget
{
public:
    using SortAction = std::function<void(SortMode)>;
    using ViewAction = std::function<void(MeetingsViewMode)>;

    static constexpr int headerHeight = 72;

    // The handles tests and style sheets know the header and its labels by.
    struct Names
    {
        const char* header;
        const char* title;
        const char* count;
    };

    LibraryListHeader(const Names& names, int sideMargin, SortMode sortMode, MeetingsViewMode viewMode,
                      SortAction onSort, ViewAction onView, QWidget* parent = nullptr);

    void setTexts(const QString& title, const QString& count);
    void setModes(SortMode sortMode, MeetingsViewMode viewMode);

    QLabel* title() const { return m_title; }
    QLabel* count() const { return m_count; }
    DesktopPillSortButton* sortButton() const { return m_sortButton; }
    DesktopViewModeToggle* viewToggle() const { return m_viewToggle; }

private:
    QLabel* m_title;
    QLabel* m_count;
    DesktopPillSortButton* m_sortButton;
    DesktopViewModeToggle* m_viewToggle;
};

} // namespace vorlen
