#pragma once

#include <QString>
#include <optional>

namespace vorlen {

class VorlenL10n;

// What is wrong with a new member's details, first fault first; none when they may be sent.
// The name and e-mail are given trimmed, the password as typed.
std::optional<QString> teamMemberFormError(const QString& name, const QString& email, const QString& password,
                                           const VorlenL10n& texts);

} // namespace vorlen
