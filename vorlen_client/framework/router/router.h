#pragma once

#include "vorlen_client/framework/router/route_match.h"

#include <QList>
#include <QObject>
#include <QString>
#include <any>
#include <functional>
#include <optional>

class QStackedWidget;
class QWidget;

namespace vorlen {

// Locations are path-like strings ("/review/42?x=1"); routes match "/review/:id"-style
// patterns. Before every navigation, and on refresh(), the guard may redirect. Pages are
// widgets in a stack the router owns: push stacks a page, replace starts a new stack. Going to
// the location already shown, without an extra value, keeps its page.
class Router : public QObject
{
    Q_OBJECT
public:
    struct Route
    {
        QString pattern;
        std::function<QWidget*(const RouteMatch&)> build;
        // Runs when the route matches, after the global guard; a location redirects.
        std::function<std::optional<QString>(const RouteMatch&)> guard;
    };
    // Returns a location to go to instead, or none to stay.
    using Guard = std::function<std::optional<QString>(const RouteMatch&)>;

    Router(QList<Route> routes, Guard guard, QObject* parent = nullptr);
    ~Router() override;

    // For routes that need the router itself (pages navigate through it); before start().
    void setRoutes(QList<Route> routes, Guard guard);

    // The widget that shows the current page; owned by the router.
    QWidget* view() const;

    void start(const QString& initialLocation = QStringLiteral("/"));
    void push(const QString& location, std::any extra = {});
    void replace(const QString& location, std::any extra = {});
    bool canPop() const;
    void pop();
    // Runs the guards again for the current location.
    void refresh();

    QString location() const;
    QWidget* currentPage() const;
    // The extra value the current page was built with.
    std::any currentExtra() const;

    static std::optional<RouteMatch> match(const QString& pattern, const QString& location);

signals:
    void locationChanged(const QString& location);

private:
    struct Entry
    {
        QString location;
        QWidget* page;
        std::any extra;
    };

    // Follows redirects (bounded, so a guard loop cannot hang the app).
    std::pair<QString, RouteMatch> resolve(QString location, std::any extra) const;
    QWidget* buildPage(const QString& location, const RouteMatch& match) const;
    void show(const QString& location, std::any extra, bool stack);
    // Removes every page but the one at `kept` (none when out of range).
    void dropAllBut(qsizetype kept);

    QList<Route> m_routes;
    Guard m_guard;
    QStackedWidget* m_stack;
    QList<Entry> m_entries;
};

} // namespace vorlen
