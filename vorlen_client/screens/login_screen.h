/*
 * Declares a form widget steered by two flags, the mode and the busy state. Each of them, like the
 * error, is changed through its setter, which updates the widgets in the same step; assigning the
 * field directly would leave the display behind.
 */
#pragma once

#include <QCoroFwd>
#include <QString>
#include <QWidget>
#include <exception>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;

namespace vorlen {

class ProviderContainer;
class Router;

// Sign-in and registration in one form, plus Google sign-in through the web browser.
class LoginScreen : public QWidget
{
public:
    LoginScreen(ProviderContainer& container, Router& router, QWidget* parent = nullptr);

    bool isRegister() const { return m_isRegister; }
    bool isBusy() const { return m_busy; }
    const std::optional<QString>& error() const { return m_error; }

private:
    void setRegister(bool isRegister);
    void setBusy(bool busy);
    void setError(std::optional<QString> error);
    void showFailure(const std::exception_ptr& failure);
    QString verifyLocation() const;
    void submit();
    // Takes its strings by value because submit() passes temporaries, which are gone once the
    // coroutine has suspended.
    QCoro::Task<void> submitFlow(QString email, QString name, QString password);
    void signInWithGoogle();
    QCoro::Task<void> googleFlow();

    // Held by reference and used after awaits, so both must outlive the screen.
    ProviderContainer& m_container;
    Router& m_router;
    bool m_isRegister = false;
    bool m_busy = false;
    std::optional<QString> m_error;
    QString m_submittedEmail;

    QLabel* m_title;
    QLabel* m_subtitle;
    QWidget* m_nameRow;
    QLineEdit* m_name;
    QLineEdit* m_email;
    QLineEdit* m_password;
    QLabel* m_passwordHint;
    QPushButton* m_forgot;
    QLabel* m_errorLabel;
    QPushButton* m_submit;
    QPushButton* m_google;
    QPushButton* m_switchMode;
};

} // namespace vorlen
