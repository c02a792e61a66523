/*
 * Turns location strings into pages and keeps a list of entries in step with the stacked widget
 * that displays them. start(), push() and replace() all go through show(), where resolve() matches
 * routes and follows guard redirects before a page is built and recorded. pop() goes back to the
 * entry below without asking the guards, while refresh() asks them again for the top entry. The
 * last entry is the page on display, so m_entries and m_stack have to change together.
 */
#include "vorlen_client/framework/router/router.h"

#include <QLabel>
#include <QStackedWidget>
#include <QUrl>

namespace vorlen {

namespace {

constexpr int kMaxRedirects = 10;

QString pathOf(const QString& location)
{
    const qsizetype question = location.indexOf(QLatin1Char('?'));
    return question < 0 ? location : location.left(question);
}

QWidget* notFoundPage(const QString& location)
{
    auto* page = new QLabel(QStringLiteral("Page not found: %1").arg(location));
    page->setObjectName(QStringLiteral("notFoundPage"));
    page->setAlignment(Qt::AlignCenter);
    return page;
}

} // namespace

Router::Router(QList<Route> routes, Guard guard, QObject* parent)
    : QObject(parent), m_routes(std::move(routes)), m_guard(std::move(guard)), m_stack(new QStackedWidget)
{
    m_stack->setObjectName(QStringLiteral("routerView"));
}

Router::~Router()
{
    // The view may have been adopted by a window; it goes with the router either way.
    delete m_stack;
}

void Router::setRoutes(QList<Route> routes, Guard guard)
{
    // Pages already shown stay as they are; the new routes and guard apply from the next
    // navigation or refresh().
    m_routes = std::move(routes);
    m_guard = std::move(guard);
}

QWidget* Router::view() const
{
    return m_stack;
}

std::optional<RouteMatch> Router::match(const QString& pattern, const QString& location)
{
    const QString path = pathOf(location);
    const QStringList want = pattern.split(QLatin1Char('/'));
    const QStringList have = path.split(QLatin1Char('/'));
    // Segment counts must agree: "/review/:id" and "/review/42?x=1" both split into three parts,
    // the first one empty, and give id "42" and x "1". A trailing slash adds a part, so
    // "/review/42/" does not match.
    if (want.size() != have.size())
        return std::nullopt;
    RouteMatch result;
    for (qsizetype i = 0; i < want.size(); ++i) {
        if (want[i].startsWith(QLatin1Char(':'))) {
            if (have[i].isEmpty())
                return std::nullopt;
            // Decoded only after the split, so "a%2Fb" arrives as the single parameter "a/b"
            // instead of two segments.
            result.parameters.insert(want[i].mid(1), QUrl::fromPercentEncoding(have[i].toUtf8()));
        } else if (want[i] != have[i]) {
            return std::nullopt;
        }
    }
    result.location = location;
    result.path = path;
    const qsizetype question = location.indexOf(QLatin1Char('?'));
    if (question >= 0)
        result.query = QUrlQuery(location.mid(question + 1));
    return result;
}

std::pair<QString, RouteMatch> Router::resolve(QString location, std::any extra) const
{
    for (int hop = 0;; ++hop) {
        const Route* found = nullptr;
        RouteMatch matched;
        // The first matching route wins, so a literal pattern has to come before a parameter
        // pattern that would also accept it.
        for (const Route& route : m_routes) {
            if (auto m = match(route.pattern, location)) {
                found = &route;
                matched = std::move(*m);
                break;
            }
        }
        // An unknown location still reaches the global guard, which can redirect it before the
        // not-found page is built.
        if (!found) {
            matched.location = location;
            matched.path = pathOf(location);
        }
        matched.extra = extra;
        std::optional<QString> redirect = m_guard ? m_guard(matched) : std::nullopt;
        if (!redirect && found && found->guard)
            redirect = found->guard(matched);
        // A redirect to the same location counts as staying. If A and B redirect to each other,
        // ten hops are followed from A and the eleventh pass returns A, although its guard still
        // objects.
        if (!redirect || *redirect == location || hop >= kMaxRedirects)
            return {location, matched};
        location = *redirect;
        // The extra value was meant for the requested location, so the redirect target does not
        // receive it.
        extra.reset();
    }
}

QWidget* Router::buildPage(const QString& location, const RouteMatch& match) const
{
    // Searches in the same order as resolve(), so it finds the route whose guard has just been
    // asked.
    for (const Route& route : m_routes) {
        if (Router::match(route.pattern, location))
            return route.build(match);
    }
    return notFoundPage(location);
}

void Router::show(const QString& requested, std::any extra, bool stack)
{
    const bool plain = !extra.has_value();
    auto [location, match] = resolve(requested, std::move(extra));
    // The location already shown keeps its page and whatever the user did on it; a replace still
    // drops the pages below.
    if (plain && !m_entries.isEmpty() && m_entries.last().location == location) {
        if (!stack)
            dropAllBut(m_entries.size() - 1);
        return;
    }
    // Built before anything is dropped, so while the builder runs, location() and currentPage()
    // still describe the previous page.
    QWidget* page = buildPage(location, match);
    if (!stack)
        dropAllBut(-1);
    // Takes the extra from the match, which is empty after a redirect. The entry is in place
    // before locationChanged goes out, so listeners read the new state.
    m_entries.append({location, page, match.extra});
    m_stack->addWidget(page);
    m_stack->setCurrentWidget(page);
    emit locationChanged(location);
}

void Router::dropAllBut(qsizetype kept)
{
    // Runs from the top down, so removing an entry never shifts the indexes still to be visited,
    // nor `kept`.
    for (qsizetype i = m_entries.size() - 1; i >= 0; --i) {
        if (i == kept)
            continue;
        const Entry entry = m_entries.takeAt(i);
        m_stack->removeWidget(entry.page);
        entry.page->deleteLater(); // the old page may be the one that navigated
    }
}

void Router::start(const QString& initialLocation)
{
    show(initialLocation, {}, false);
}

void Router::push(const QString& location, std::any extra)
{
    show(location, std::move(extra), true);
}

void Router::replace(const QString& location, std::any extra)
{
    show(location, std::move(extra), false);
}

bool Router::canPop() const
{
    return m_entries.size() > 1;
}

void Router::pop()
{
    if (!canPop())
        return;
    const Entry top = m_entries.takeLast();
    m_stack->removeWidget(top.page);
    top.page->deleteLater();
    m_stack->setCurrentWidget(m_entries.last().page);
    emit locationChanged(m_entries.last().location);
}

void Router::refresh()
{
    if (m_entries.isEmpty())
        return;
    const QString current = m_entries.last().location;
    // Guards see no extra value here. If they would stay, the page is untouched; otherwise
    // replace() follows the redirect and drops the whole stack.
    if (resolve(current, {}).first != current)
        replace(current);
}

QString Router::location() const
{
    return m_entries.isEmpty() ? QString() : m_entries.last().location;
}

QWidget* Router::currentPage() const
{
    return m_entries.isEmpty() ? nullptr : m_entries.last().page;
}

std::any Router::currentExtra() const
{
    return m_entries.isEmpty() ? std::any() : m_entries.last().extra;
}

} // namespace vorlen
