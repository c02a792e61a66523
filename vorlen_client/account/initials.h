#pragma once

#include <QString>
#include <optional>

namespace vorlen {

struct User;

// The letters of the account tile: first letters of the first and last word of the name, or
// the e-mail's first letter when the name is blank, or "?".
QString initials(const std::optional<User>& user);

} // namespace vorlen
