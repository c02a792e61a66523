/*
 * Shows a form for the emailed code and turns its two actions into asynchronous calls on the auth
 * controller. The verify button or Return in the code field starts verify(), and the resend button
 * starts resend(). Each sets its busy state, clears the shared error label and hands a coroutine
 * to runOwned with a handler for failures. The coroutines reset the busy state on success and the
 * handlers do so on failure, so both exits give the button back.
 */
#include "vorlen_client/screens/verify_email_screen.h"

#include "vorlen_client/framework/owned_task.h"
#include "vorlen_client/framework/router/router.h"
#include "vorlen_client/providers/auth_controller.h"
#include "vorlen_client/providers/auth_providers.h"
#include "vorlen_client/widgets/form_column.h"
#include "vorlen_client/widgets/vorlen_logo.h"

#include <QCoroTask>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace vorlen {

VerifyEmailScreen::VerifyEmailScreen(ProviderContainer& container, Router& router, QString email,
                                     QWidget* parent)
    : QWidget(parent), m_container(container), m_router(router), m_email(std::move(email))
{
    setObjectName(QStringLiteral("verifyEmailScreen"));
    QVBoxLayout* column = makeFormColumn(this, 400);
    column->addWidget(new VorlenLogo(56), 0, Qt::AlignHCenter);
    auto* title = new QLabel(QStringLiteral("Verify your email"));
    setThemeRole(title, "dialogTitle");
    title->setAlignment(Qt::AlignCenter);
    column->addWidget(title);
    m_info = new QLabel(QStringLiteral("We sent a verification link and code to %1.").arg(m_email));
    m_info->setObjectName(QStringLiteral("infoLabel"));
    m_info->setWordWrap(true);
    setThemeRole(m_info, "muted");
    column->addWidget(m_info);

    m_code = addLabelledInput(column, QStringLiteral("Verification code"), QStringLiteral("codeInput"));
    m_code->setMaxLength(6);
    // This is only a hint for on-screen keyboards. Letters can still be typed and reach
    // verifyEmail().
    m_code->setInputMethodHints(Qt::ImhDigitsOnly);

    m_errorLabel = new QLabel;
    m_errorLabel->setObjectName(QStringLiteral("errorLabel"));
    m_errorLabel->setWordWrap(true);
    setThemeRole(m_errorLabel, "error");
    column->addWidget(m_errorLabel);

    m_verify = new QPushButton;
    m_verify->setObjectName(QStringLiteral("verifyButton"));
    setThemeRole(m_verify, "primary");
    m_resend = new QPushButton;
    m_resend->setObjectName(QStringLiteral("resendButton"));
    setThemeRole(m_resend, "text");
    auto* back = new QPushButton(QStringLiteral("Back to sign in"));
    back->setObjectName(QStringLiteral("backButton"));
    setThemeRole(back, "text");
    column->addWidget(m_verify);
    column->addWidget(m_resend, 0, Qt::AlignHCenter);
    column->addWidget(back, 0, Qt::AlignHCenter);
    column->addStretch();

    connect(m_verify, &QPushButton::clicked, this, [this] { verify(); });
    connect(m_code, &QLineEdit::returnPressed, this, [this] { verify(); });
    connect(m_resend, &QPushButton::clicked, this, [this] { resend(); });
    connect(back, &QPushButton::clicked, this, [this] { m_router.replace(QStringLiteral("/login")); });

    // The two action buttons were created without text, so these calls give them their first
    // captions as well as their enabled state. The last call hides the empty error label.
    setVerifying(false);
    setSending(false);
    setError(std::nullopt);
}

QString VerifyEmailScreen::info() const
{
    return m_info->text();
}

void VerifyEmailScreen::setVerifying(bool verifying)
{
    m_verifying = verifying;
    m_verify->setText(verifying ? QStringLiteral("Verifying…") : QStringLiteral("Verify and continue"));
    m_verify->setEnabled(!verifying);
}

void VerifyEmailScreen::setSending(bool sending)
{
    m_sending = sending;
    m_resend->setText(sending ? QStringLiteral("Sending…") : QStringLiteral("Resend email"));
    m_resend->setEnabled(!sending);
}

// Visibility follows whether a value is present, not whether its text is empty, so clearing takes
// std::nullopt.
void VerifyEmailScreen::setError(std::optional<QString> error)
{
    m_error = std::move(error);
    m_errorLabel->setText(m_error.value_or(QString()));
    m_errorLabel->setVisible(m_error.has_value());
}

void VerifyEmailScreen::verify()
{
    // Disabling the button does not stop Return in the code field from calling this method, so the
    // flag is what keeps a second check from starting.
    if (m_verifying)
        return;
    setVerifying(true);
    setError(std::nullopt);
    runOwned(this, verifyFlow(m_code->text().trimmed()), [this](const std::exception_ptr& failure) {
        setVerifying(false);
        setError(failureText(failure));
    });
}

// The code is taken by value so that the coroutine frame owns its copy while the call is pending.
QCoro::Task<void> VerifyEmailScreen::verifyFlow(QString code)
{
    co_await whileAlive(this, m_container.read(authControllerProvider).verifyEmail(code, m_email));
    m_router.replace(QStringLiteral("/"));
    setVerifying(false);
}

void VerifyEmailScreen::resend()
{
    // Only a running resend blocks this. A verification may be in progress, and starting a resend
    // then also clears the error that both actions share.
    if (m_sending)
        return;
    setSending(true);
    setError(std::nullopt);
    runOwned(this, resendFlow(), [this](const std::exception_ptr& failure) {
        setSending(false);
        setError(failureText(failure));
    });
}

QCoro::Task<void> VerifyEmailScreen::resendFlow()
{
    co_await whileAlive(this, m_container.read(authControllerProvider).resendVerification(m_email));
    // Reached only when the request did not throw. The wording is conditional, so it does not tell
    // whether the address has an account.
    m_info->setText(
        QStringLiteral("If an account needs verification, we sent a new email to %1.").arg(m_email));
    setSending(false);
}

} // namespace vorlen
