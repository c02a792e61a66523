/*
 * Maps a server answer to a restore decision through ordered tests, where a blank token wins over
 * whatever the server said.
 */
#include "vorlen_client/services/session/session_restore_decision.h"

namespace vorlen {

SessionRestoreDecision decideSessionRestore(bool userValid, std::optional<int> status, const QString& token)
{
    using Outcome = SessionRestoreOutcome;
    if (token.trimmed().isEmpty())
        return {Outcome::anonymous, true};
    if (status == 200 && userValid)
        return {Outcome::authenticated, false};
    if (status == 401 || status == 403)
        return {Outcome::anonymous, true};
    if (status == 200)
        return {Outcome::anonymous, true};
    // No answer equals none of the numbers tested, so it lands here like a 500.
    return {Outcome::anonymous, false};
}

} // namespace vorlen
