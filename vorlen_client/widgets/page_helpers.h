#pragma once

#include <functional>

class QLabel;
class QScrollArea;
class QVBoxLayout;
class QWidget;

namespace vorlen {

// The side margin of a library page's content: the list header, the plan card, the list.
inline constexpr int libraryContentMargin = 24;

// A page that holds the child in its middle (a spinner while something loads).
QWidget* centredPage(QWidget* child);

// A column on `owner` whose parts lie edge to edge: no margins, no spacing.
QVBoxLayout* tightColumn(QWidget* owner);

// A centred, wrapping text for a pane's failure or empty state, in the given theme role.
QLabel* paneLabel(const char* objectName, const char* role);

// A page that scrolls vertically on its own, its content at the top.
QScrollArea* scrollingPage(QWidget* content);

// Tells `onShown` each time the page is shown (true) or hidden (false), for a state that only
// works while its page is on screen.
void followShown(QWidget* page, std::function<void(bool shown)> onShown);

} // namespace vorlen
