/*
 * Checks the sign-in form's text on the client and yields one message, or nullopt when the fields
 * may be submitted.
 */
#include "vorlen_client/screens/login_form_check.h"

namespace vorlen {

std::optional<QString> loginFormError(const QString& email, const QString& password, const QString& name,
                                      bool isRegister)
{
    const QString trimmedEmail = email.trimmed();
    if (trimmedEmail.isEmpty() || !trimmedEmail.contains(QLatin1Char('@')))
        return QStringLiteral("Enter a valid email address");
    if (password.isEmpty())
        return QStringLiteral("Enter your password");
    // Sign-in accepts a password of any length above zero; when registering, 7 characters fail and
    // 8 pass.
    if (isRegister && password.size() < 8)
        return QStringLiteral("Password must be at least 8 characters");
    if (isRegister && name.trimmed().isEmpty())
        return QStringLiteral("Enter your name");
    return std::nullopt;
}

} // namespace vorlen
