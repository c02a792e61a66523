#pragma once

#include "vorlen_client/services/session/session_restore_decision.h"

#include <QCoroFwd>
#include <chrono>
#include <optional>

namespace vorlen {

class ProviderContainer;
class SessionStorage;
class VorlenApiClient;
struct User;

// Carries out a restore decision: clears the stored entries when asked, and either publishes
// the session (token to the client and providers, the fresh user to the store) or none.
QCoro::Task<void> applySessionDecision(SessionStorage& storage, VorlenApiClient& client,
                                       ProviderContainer& container, SessionRestoreDecision decision,
                                       QString token, std::optional<User> user);

// Restores the stored session at start: checks it with the server (waiting at most `limit`)
// and leaves the token and user providers both set or both none.
QCoro::Task<void> restoreSession(ProviderContainer& container,
                                 std::chrono::milliseconds limit = std::chrono::seconds(12));

} // namespace vorlen
