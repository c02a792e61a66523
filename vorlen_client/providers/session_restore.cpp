/*
 * Decides at start whether a stored token still stands for a session. restoreSession reads the
 * token, asks the server for its user through askMe, and turns the answer or failure status into a
 * decision. applySessionDecision then updates the store, the client and the providers. The token
 * reaches the provider only at that last step, so its listeners see no session that is still being
 * checked.
 */
#include "vorlen_client/providers/session_restore.h"

#include "vorlen_api_client/vorlen_api_client.h"
#include "vorlen_api_client/vorlen_api_exception.h"
#include "vorlen_client/framework/with_timeout.h"
#include "vorlen_client/providers/api_client_provider.h"
#include "vorlen_client/providers/auth_providers.h"
#include "vorlen_models/user.h"

#include <nlohmann/json.hpp>

namespace vorlen {

namespace {

// The same JSON form that AuthController::persist writes under the user key.
QString userText(const User& user)
{
    return QString::fromStdString(user.toJson().dump());
}

struct MeAnswer
{
    std::optional<User> user;
    std::optional<int> status; // of a mapped failure
};

// Asks the server who the token belongs to, within the limit. Failures are caught in a
// coroutine of their own: GCC 12 mishandles co_await inside try blocks of longer coroutines.
QCoro::Task<MeAnswer> askMe(VorlenApiClient& client, std::chrono::milliseconds limit)
{
    QCoro::Task<std::optional<User>> request = withTimeout(client.me(), limit);
    MeAnswer answer;
    try {
        answer.user = co_await std::move(request);
    } catch (const VorlenApiException& e) {
        // Keeps the status so that the decision can depend on which failure the server reported.
        answer.status = e.statusCode();
    } catch (...) {
    }
    co_return answer;
}

void signOutLocally(VorlenApiClient& client, ProviderContainer& container)
{
    client.setToken(std::nullopt);
    container.read(authTokenProvider).set(std::nullopt);
    container.read(authUserProvider).set(std::nullopt);
}

} // namespace

QCoro::Task<void> applySessionDecision(SessionStorage& storage, VorlenApiClient& client,
                                       ProviderContainer& container, SessionRestoreDecision decision,
                                       QString token, std::optional<User> user)
{
    // Clearing comes first, because the authenticated branch below writes the user entry again.
    if (decision.clearStoredSession) {
        co_await storage.remove(SessionStorage::tokenKey);
        co_await storage.remove(SessionStorage::userKey);
    }
    // An authenticated outcome without a user falls through to the sign-out, so a token is not
    // published alone.
    if (decision.outcome == SessionRestoreOutcome::authenticated && user) {
        // Set again because ApiClientHolder::client() copies the provider's value onto the client,
        // and a call during the wait would have replaced this token.
        client.setToken(token);
        container.read(authTokenProvider).set(token);
        container.read(authUserProvider).set(*user);
        co_await storage.write(SessionStorage::userKey, userText(*user));
    } else {
        signOutLocally(client, container);
    }
}

QCoro::Task<void> restoreSession(ProviderContainer& container, std::chrono::milliseconds limit)
{
    const std::shared_ptr<SessionStorage> storage = co_await container.read(sessionStorageProvider).result();
    VorlenApiClient& client = apiClient(container);
    const std::optional<QString> stored = co_await storage->read();
    const QString token = stored.value_or(QString()).trimmed();

    if (token.isEmpty()) {
        // A stored value of only spaces trims to empty and is removed here; with no stored value
        // there is nothing to remove.
        if (stored) {
            co_await storage->remove(SessionStorage::tokenKey);
            co_await storage->remove(SessionStorage::userKey);
        }
        signOutLocally(client, container);
        co_return;
    }

    client.setToken(token);
    const MeAnswer answer = co_await askMe(client, limit);
    SessionRestoreDecision decision;
    if (answer.user) {
        // A user whose id or email is blank after trimming is passed on as invalid, even though
        // the request itself succeeded.
        const bool valid = !answer.user->id.trimmed().isEmpty() && !answer.user->email.trimmed().isEmpty();
        decision = decideSessionRestore(valid, 200, token);
    } else {
        decision = decideSessionRestore(false, answer.status, token);
    }
    const std::optional<User> user = answer.user;
    co_await applySessionDecision(*storage, client, container, decision, token, user);
}

} // namespace vorlen
