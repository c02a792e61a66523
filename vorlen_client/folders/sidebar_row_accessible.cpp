/*
 * Gives sidebar rows their own accessible interface, which reads the row's state anew on each
 * query and so keeps no copy of it.
 */
#include "vorlen_client/folders/sidebar_row_accessible.h"

#include "vorlen_client/folders/sidebar_row.h"

namespace vorlen {

namespace {

QAccessibleInterface* sidebarRowFactory(const QString&, QObject* object)
{
    if (auto* row = qobject_cast<SidebarRow*>(object))
        return new SidebarRowAccessible(row);
    // Null tells Qt that this factory does not handle the object.
    return nullptr;
}

} // namespace

SidebarRowAccessible::SidebarRowAccessible(SidebarRow* row) : QAccessibleWidget(row, QAccessible::TreeItem) {}

QAccessible::State SidebarRowAccessible::state() const
{
    QAccessible::State state = QAccessibleWidget::state();
    const auto* row = static_cast<const SidebarRow*>(widget());
    state.selectable = true;
    state.selected = row->isSelected();
    state.expandable = row->hasChildren();
    // A row without children reports neither expanded nor collapsed, whatever its expansion flag
    // holds.
    state.expanded = row->hasChildren() && row->isExpanded();
    state.collapsed = row->hasChildren() && !row->isExpanded();
    return state;
}

void SidebarRowAccessible::install()
{
    // The static's initializer runs on the first call only, so every row's constructor can call
    // this.
    static const bool installed = [] {
        QAccessible::installFactory(&sidebarRowFactory);
        return true;
    }();
    Q_UNUSED(installed);
}

} // namespace vorlen
