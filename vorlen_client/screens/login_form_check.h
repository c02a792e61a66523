#pragma once

#include <QString>
#include <optional>

namespace vorlen {

// The sign-in form's checks in order; the first failing one gives the message to show.
std::optional<QString> loginFormError(const QString& email, const QString& password, const QString& name,
                                      bool isRegister);

} // namespace vorlen
