#pragma once

#include <QString>
#include <optional>

namespace vorlen {

enum class SessionRestoreOutcome { anonymous, authenticated };

struct SessionRestoreDecision
{
    SessionRestoreOutcome outcome = SessionRestoreOutcome::anonymous;
    bool clearStoredSession = false;

    friend bool operator==(const SessionRestoreDecision&, const SessionRestoreDecision&) = default;
};

// What a start-up restore does with a stored token, given how the server answered `me`
// (status none: no answer). Unreachable servers and server errors keep the stored session
// for the next start; rejections and invalid users clear it.
SessionRestoreDecision decideSessionRestore(bool userValid, std::optional<int> status, const QString& token);

} // namespace vorlen
