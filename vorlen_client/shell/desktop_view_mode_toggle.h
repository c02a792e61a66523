#pragma once

#include "vorlen_client/library/meetings_view_mode.h"

#include <QWidget>
#include <functional>

namespace vorlen {

class ViewModeChip;

// The list/grid switch: a pill of two segments, the current one highlighted. Choosing a segment
// runs the change action; the shown mode changes when the screen sets it.
class DesktopViewModeToggle : public QWidget
{
public:
    using ChangeAction = std::function<void(MeetingsViewMode)>;

    DesktopViewModeToggle(MeetingsViewMode current, ChangeAction onChanged, QWidget* parent = nullptr);

    void setMode(MeetingsViewMode mode);
    MeetingsViewMode mode() const { return m_mode; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    MeetingsViewMode m_mode;
    ChangeAction m_onChanged;
    ViewModeChip* m_list;
    ViewModeChip* m_grid;
};

} // namespace vorlen
