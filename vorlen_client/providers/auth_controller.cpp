/*
 * Turns account requests into session state. Login, email verification and Google polling each
 * obtain a token and user from the server and hand them to persist, which writes the store first
 * and then sets the token and user providers. logout runs the same path backwards: server, store,
 * providers. Server calls fetch the client through apiClient at the moment of use, so they carry
 * the current token.
 */
#include "vorlen_client/providers/auth_controller.h"

#include "vorlen_api_client/vorlen_api_client.h"
#include "vorlen_client/framework/owned_task.h"
#include "vorlen_client/framework/task_outcome.h"
#include "vorlen_client/providers/api_client_provider.h"
#include "vorlen_client/providers/auth_providers.h"
#include "vorlen_models/auth_session.h"
#include "vorlen_models/google_browser_login_poll.h"
#include "vorlen_models/user.h"

#include <QCoroTimer>
#include <nlohmann/json.hpp>

namespace vorlen {

AuthController::AuthController(ProviderContainer& container) : m_container(container) {}

void AuthController::setGooglePolling(std::chrono::milliseconds interval, int attempts)
{
    m_pollInterval = interval;
    m_pollAttempts = attempts;
}

QCoro::Task<void> AuthController::login(QString email, QString password)
{
    // If the server refuses, the exception leaves here before persist runs, so an existing session
    // stays as it was.
    AuthSession session = co_await whileAlive(this, apiClient(m_container).login(email, password));
    co_await persist(std::move(session));
}

QCoro::Task<void> AuthController::registerAccount(QString email, QString name, QString password)
{
    co_await whileAlive(this, apiClient(m_container).registerAccount(email, name, password));
}

QCoro::Task<void> AuthController::verifyEmail(QString code, QString email)
{
    AuthSession session = co_await whileAlive(this, apiClient(m_container).verifyEmail(code, email));
    co_await persist(std::move(session));
}

QCoro::Task<void> AuthController::resendVerification(QString email)
{
    co_await whileAlive(this, apiClient(m_container).resendVerification(email));
}

QCoro::Task<void> AuthController::completeGoogleBrowserLogin(QString state)
{
    // The wait comes before each poll, so the first request goes out after one interval. With the
    // defaults of 2 seconds and 60 attempts, the waits alone add up to 120 seconds before the
    // timeout is thrown. A poll that throws ends the loop at once.
    for (int attempt = 0; attempt < m_pollAttempts; ++attempt) {
        co_await whileAlive(this, QCoro::sleepFor(m_pollInterval));
        const GoogleBrowserLoginPoll poll =
            co_await whileAlive(this, apiClient(m_container).pollGoogleBrowserLogin(state));
        // An answer marked ready but lacking a token or user counts as not ready, which also makes
        // the dereferences below valid.
        if (poll.ready && poll.token && poll.user) {
            AuthSession session{*poll.token, *poll.user};
            co_await persist(std::move(session));
            co_return;
        }
    }
    throw std::runtime_error(googleTimeoutMessage.toStdString());
}

QCoro::Task<void> AuthController::updateProfile(QString name)
{
    User user = co_await whileAlive(this, apiClient(m_container).updateProfile(name));
    // Publishes the user the server returned, not the name that was passed in.
    m_container.read(authUserProvider).set(std::move(user));
}

QCoro::Task<void> AuthController::logout()
{
    // The server may be gone and the store unusable: signing out must still work locally.
    co_await whileAlive(this, succeeded(apiClient(m_container).logout()));
    const std::shared_ptr<SessionStorage> storage =
        co_await whileAlive(this, m_container.read(sessionStorageProvider).result());
    // The outcomes of both removals are ignored, so a failed one does not keep the providers below
    // from being cleared.
    co_await whileAlive(this, succeeded(storage->remove(SessionStorage::tokenKey)));
    co_await whileAlive(this, succeeded(storage->remove(SessionStorage::userKey)));
    m_container.read(authTokenProvider).set(std::nullopt);
    m_container.read(authUserProvider).set(std::nullopt);
}

QCoro::Task<void> AuthController::persist(AuthSession session)
{
    const std::shared_ptr<SessionStorage> storage =
        co_await whileAlive(this, m_container.read(sessionStorageProvider).result());
    bool stored =
        co_await whileAlive(this, succeeded(storage->write(SessionStorage::tokenKey, session.token)));
    // The user is written only once the token is stored; a failure of either write leads to the
    // notice.
    if (stored) {
        const QString user = QString::fromStdString(session.user.toJson().dump());
        stored = co_await whileAlive(this, succeeded(storage->write(SessionStorage::userKey, user)));
    }
    if (!stored) {
        auto& notice = m_container.read(sessionNoticeProvider);
        // A notice already set is left alone, so repeated sign-ins do not announce it again.
        if (notice.value().isEmpty())
            notice.set(notRememberedMessage);
    }
    // Reached whether or not storing worked. The token is set before the user, so a listener on
    // the token still sees the previous user.
    m_container.read(authTokenProvider).set(session.token);
    m_container.read(authUserProvider).set(session.user);
}

} // namespace vorlen
