#pragma once

#include <QCoroFwd>
#include <optional>

class QDialog;

namespace vorlen {

// Waits until the dialog closes and gives its result code; none when the dialog is destroyed
// first (with its parent, say), so that a waiting flow always ends.
QCoro::Task<std::optional<int>> dialogFinished(QDialog* dialog);

} // namespace vorlen
