#pragma once

#include "vorlen_client/shell/desktop_nav_destination.h"

#include <QWidget>

namespace vorlen {

class DesktopNavRow;
class Router;

// The sidebar's main destinations. A chosen row replaces the current location, so moving
// between them never builds up a back stack.
class DesktopPrimaryNav : public QWidget
{
public:
    DesktopPrimaryNav(Router& router, DesktopNavDestination selected, bool showTeams,
                      QWidget* parent = nullptr);

    void setSelected(DesktopNavDestination selected);
    void setShowTeams(bool showTeams);

    static QString routeOf(DesktopNavDestination destination);

private:
    DesktopNavRow* addRow(DesktopNavDestination destination, const QString& objectName, const QString& icon);

    Router& m_router;
    DesktopNavRow* m_home;
    DesktopNavRow* m_meetings;
    DesktopNavRow* m_teams;
};

} // namespace vorlen
