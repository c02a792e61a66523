/*
 * Declares a form that checks an emailed code and can request another. Plain methods guard and
 * start each action, coroutines carry it out, and the state fields are kept in step with the
 * widgets by the private setters.
 */
#pragma once

#include <QCoroFwd>
#include <QString>
#include <QWidget>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;

namespace vorlen {

class ProviderContainer;
class Router;

// Verification of a new account's e-mail address with the emailed code.
class VerifyEmailScreen : public QWidget
{
public:
    VerifyEmailScreen(ProviderContainer& container, Router& router, QString email, QWidget* parent = nullptr);

    const QString& email() const { return m_email; }
    const std::optional<QString>& error() const { return m_error; }
    QString info() const;

private:
    void setVerifying(bool verifying);
    void setSending(bool sending);
    void setError(std::optional<QString> error);
    void verify();
    QCoro::Task<void> verifyFlow(QString code);
    void resend();
    QCoro::Task<void> resendFlow();

    ProviderContainer& m_container;
    Router& m_router;
    QString m_email;
    // Each flag guards only its own action, so a resend may run while a code is being checked.
    bool m_verifying = false;
    bool m_sending = false;
    std::optional<QString> m_error;

    QLabel* m_info;
    QLineEdit* m_code;
    QLabel* m_errorLabel;
    QPushButton* m_verify;
    QPushButton* m_resend;
};

} // namespace vorlen
