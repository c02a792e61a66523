/*
 * Gives each sort mode its wire name; the switch has no default label, so compilers that warn
 * about unhandled enumerators can point out a missing one.
 */
#include "vorlen_models/sort_mode.h"

namespace vorlen {

QString sortModeName(SortMode mode)
{
    switch (mode) {
    case SortMode::date:
        return QStringLiteral("date");
    case SortMode::name:
        return QStringLiteral("name");
    case SortMode::folder:
        return QStringLiteral("folder");
    case SortMode::duration:
        return QStringLiteral("duration");
    case SortMode::language:
        return QStringLiteral("language");
    case SortMode::updated:
        return QStringLiteral("updated");
    case SortMode::topic:
        return QStringLiteral("topic");
    }
    // Reached only by a value outside the enumerators.
    return QStringLiteral("date");
}

} // namespace vorlen
