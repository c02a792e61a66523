/*
 * Checks the three fields in the order of the form and returns the text for the first one that
 * fails.
 */
#include "vorlen_client/screens/teams/team_member_form_check.h"

#include "vorlen_client/l10n/vorlen_l10n.h"

namespace vorlen {

namespace {

constexpr qsizetype kMinPasswordLength = 8;

} // namespace

std::optional<QString> teamMemberFormError(const QString& name, const QString& email, const QString& password,
                                           const VorlenL10n& texts)
{
    if (name.isEmpty())
        return texts.enterName();
    if (email.isEmpty() || !email.contains(QLatin1Char('@')))
        return texts.enterValidEmail();
    // The size counts UTF-16 units: seven are refused, eight pass.
    if (password.size() < kMinPasswordLength)
        return texts.passwordMinLength();
    return std::nullopt;
}

} // namespace vorlen
