#pragma once

#include <QString>

namespace vorlen {

// Order of a meeting list; the server sorts. Wire names equal the value names.
enum class SortMode { date, name, folder, duration, language, updated, topic };

QString sortModeName(SortMode mode);

} // namespace vorlen
