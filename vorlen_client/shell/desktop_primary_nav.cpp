/*
 * Builds a column of three navigation rows and turns a press on one into a route replacement. A
 * press never moves the highlight itself: the row is put back to its current selection, then the
 * router is asked to go. The highlight changes through setSelected, which updates the three rows
 * together so that at most one is selected.
 */
#include "vorlen_client/shell/desktop_primary_nav.h"

#include "vorlen_client/framework/router/router.h"
#include "vorlen_client/l10n/vorlen_l10n.h"
#include "vorlen_client/shell/desktop_nav_row.h"
#include "vorlen_client/widgets/language_change.h"

#include <QVBoxLayout>

namespace vorlen {

DesktopPrimaryNav::DesktopPrimaryNav(Router& router, DesktopNavDestination selected, bool showTeams,
                                     QWidget* parent)
    : QWidget(parent), m_router(router)
{
    setObjectName(QStringLiteral("desktopPrimaryNav"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 0, 12, 0);
    column->setSpacing(2);
    m_home = addRow(DesktopNavDestination::home, QStringLiteral("navHome"), QStringLiteral("home"));
    m_meetings =
        addRow(DesktopNavDestination::meetings, QStringLiteral("navMeetings"), QStringLiteral("videocam"));
    m_teams = addRow(DesktopNavDestination::teams, QStringLiteral("navTeams"), QStringLiteral("group"));
    // The callback uses all three row pointers, so it is registered after the rows exist; they are
    // created with empty labels and get their text here.
    relabelOnLanguageChange(this, [this] {
        const VorlenL10n texts = l10n();
        m_home->setLabel(texts.home());
        m_meetings->setLabel(texts.meetings());
        m_teams->setLabel(texts.teams());
    });
    setSelected(selected);
    setShowTeams(showTeams);
}

DesktopNavRow* DesktopPrimaryNav::addRow(DesktopNavDestination destination, const QString& objectName,
                                         const QString& icon)
{
    auto* row = new DesktopNavRow(icon, QString(), this);
    row->setObjectName(objectName);
    layout()->addWidget(row);
    // A click never checks a row (only the screen's selection does), but an assistive technology's
    // Toggle does: both go there, and the row shows this screen's selection again.
    const auto go = [this, row, destination] {
        // Passing the row its own selection looks idle but undoes a toggle silently. With home
        // selected, toggling teams checks that row; this unchecks it without another toggled
        // signal, and then the router gets "/teams".
        row->setSelected(row->isSelected());
        m_router.replace(routeOf(destination));
    };
    connect(row, &QAbstractButton::clicked, this, go);
    connect(row, &QAbstractButton::toggled, this, go);
    return row;
}

void DesktopPrimaryNav::setSelected(DesktopNavDestination selected)
{
    m_home->setSelected(selected == DesktopNavDestination::home);
    m_meetings->setSelected(selected == DesktopNavDestination::meetings);
    m_teams->setSelected(selected == DesktopNavDestination::teams);
}

void DesktopPrimaryNav::setShowTeams(bool showTeams)
{
    m_teams->setVisible(showTeams);
}

// Home and meetings share "/", so the route alone cannot tell which of the two rows to select.
QString DesktopPrimaryNav::routeOf(DesktopNavDestination destination)
{
    switch (destination) {
    case DesktopNavDestination::home:
    case DesktopNavDestination::meetings:
        return QStringLiteral("/");
    case DesktopNavDestination::teams:
        return QStringLiteral("/teams");
    }
    // Reached only by a value outside the enumerators.
    return QStringLiteral("/");
}

} // namespace vorlen
