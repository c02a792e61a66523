#pragma once

#include <functional>

class QWidget;

namespace vorlen {

// Runs `relabel` whenever the widget is told that the language changed (QEvent::LanguageChange,
// which the root sends when the user picks another language): widgets take their new texts in
// place, and pages keep what the user did on them. Also runs it once now.
void relabelOnLanguageChange(QWidget* widget, std::function<void()> relabel);

} // namespace vorlen
