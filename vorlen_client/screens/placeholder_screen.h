#pragma once

#include <QWidget>

namespace vorlen {

class ProviderContainer;
class Router;
class VorlenL10n;
struct RouteMatch;

// Stands in for a screen that is not built yet: names it, shows who is signed in, and offers
// sign-out, so every route leads somewhere.
class PlaceholderScreen : public QWidget
{
public:
    // The title is the catalog text the accessor names, e.g. &VorlenL10n::review.
    using Title = QString (VorlenL10n::*)() const;

    PlaceholderScreen(ProviderContainer& container, Router& router, Title title, const RouteMatch& match,
                      QWidget* parent = nullptr);
};

} // namespace vorlen
