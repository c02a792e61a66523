#pragma once

#include <QAccessibleWidget>

namespace vorlen {

class SidebarRow;

// What assistive technology learns of a sidebar row: a tree item that can be selected and, with
// subfolders, expanded, in the state the row shows.
class SidebarRowAccessible : public QAccessibleWidget
{
public:
    explicit SidebarRowAccessible(SidebarRow* row);

    QAccessible::State state() const override;

    // Makes every SidebarRow speak through this interface; once per process is enough.
    static void install();
};

} // namespace vorlen
