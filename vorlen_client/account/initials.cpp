/*
 * Derives one or two upper-case letters for a user, falling back from the name to the e-mail and
 * then to a question mark.
 */
#include "vorlen_client/account/initials.h"

#include "vorlen_models/user.h"

#include <QRegularExpression>

namespace vorlen {

QString initials(const std::optional<User>& user)
{
    if (!user)
        return QStringLiteral("?");
    static const QRegularExpression whiteSpace(QStringLiteral("\\s+"));
    // A blank name still splits into one empty piece, so first() is valid. "anna maria berg" gives
    // AB.
    const QStringList pieces = user->name.trimmed().split(whiteSpace);
    if (!pieces.first().isEmpty()) {
        if (pieces.size() == 1)
            return pieces.first().left(1).toUpper();
        return (pieces.first().left(1) + pieces.last().left(1)).toUpper();
    }
    if (!user->email.isEmpty())
        return user->email.left(1).toUpper();
    return QStringLiteral("?");
}

} // namespace vorlen
