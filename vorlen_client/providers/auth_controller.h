#pragma once

#include "vorlen_client/framework/provider_node.h"

#include <QCoroFwd>
#include <QString>
#include <chrono>

namespace vorlen {

class ProviderContainer;
struct AuthSession;

// Sign-in, registration, verification, Google browser sign-in, profile name and sign-out.
// Failures reach the caller unchanged; only `persist` and `logout` change the session.
class AuthController : public ProviderNode
{
public:
    explicit AuthController(ProviderContainer& container);

    QCoro::Task<void> login(QString email, QString password);
    // Stores nothing; the caller goes on to verification.
    QCoro::Task<void> registerAccount(QString email, QString name, QString password);
    QCoro::Task<void> verifyEmail(QString code, QString email);
    QCoro::Task<void> resendVerification(QString email);
    // Polls the browser sign-in until it yields a session, then persists it.
    QCoro::Task<void> completeGoogleBrowserLogin(QString state);
    QCoro::Task<void> updateProfile(QString name);
    // Always ends signed out locally, whatever the server or the store say.
    QCoro::Task<void> logout();

    // Writes the session to the device store, then publishes it. Without a usable secure
    // store the session is published for this run only and the user is told once.
    QCoro::Task<void> persist(AuthSession session);

    // The browser sign-in polls every `interval`, at most `attempts` times.
    void setGooglePolling(std::chrono::milliseconds interval, int attempts);

    static inline const QString googleTimeoutMessage =
        QStringLiteral("Google sign-in timed out. Complete sign-in in your browser and try again.");
    static inline const QString notRememberedMessage = QStringLiteral(
        "Your session will not be remembered: no secure credential store is available on this computer.");

private:
    ProviderContainer& m_container;
    std::chrono::milliseconds m_pollInterval = std::chrono::seconds(2);
    int m_pollAttempts = 60;
};

} // namespace vorlen
