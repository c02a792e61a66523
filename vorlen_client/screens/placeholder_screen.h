#pragma once

#include <QWidget>

namespace vorlen {

class ProviderContainer;
class Router;
struct RouteMatch;

// Stands in for a screen that is not built yet: names it, shows who is signed in, and offers
// sign-out, so every route leads somewhere.
class PlaceholderScreen : public QWidget
{
public:
    PlaceholderScreen(ProviderContainer& container, Router& router, const QString& title,
                      const RouteMatch& match, QWidget* parent = nullptr);
};

} // namespace vorlen
