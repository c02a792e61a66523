/*
 * Lays out one column of widgets that serves both sign-in and account creation, and runs the
 * requests behind it. The buttons lead to submit() or signInWithGoogle(), which mark the form busy
 * and start a coroutine; success ends in a router replacement, failure in showFailure(). Both
 * paths share m_busy, so a second request is refused while one is running. m_isRegister selects
 * the visible rows, the captions and the request that submitFlow() sends.
 */
#include "vorlen_client/screens/login_screen.h"

#include "vorlen_api_client/vorlen_api_client.h"
#include "vorlen_api_client/vorlen_api_exception.h"
#include "vorlen_build_config.h"
#include "vorlen_client/framework/owned_task.h"
#include "vorlen_client/framework/router/router.h"
#include "vorlen_client/l10n/vorlen_l10n.h"
#include "vorlen_client/providers/api_client_provider.h"
#include "vorlen_client/providers/auth_controller.h"
#include "vorlen_client/providers/auth_providers.h"
#include "vorlen_client/screens/login_form_check.h"
#include "vorlen_client/widgets/form_column.h"
#include "vorlen_client/widgets/language_change.h"
#include "vorlen_client/widgets/vorlen_logo.h"
#include "vorlen_models/google_browser_login_start.h"

#include <QCoroTask>
#include <QDesktopServices>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

namespace vorlen {

namespace {

// The button is created without a parent; it gets one when it is added to a layout that belongs to
// a widget. Most callers set the text later, since it depends on the mode or the language.
QPushButton* button(const QString& objectName, const char* role)
{
    auto* result = new QPushButton;
    result->setObjectName(objectName);
    setThemeRole(result, role);
    return result;
}

// Only web pages are opened: the address comes from the server.
void openWebPage(const QString& address)
{
    const QUrl url(address);
    if (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https"))
        QDesktopServices::openUrl(url);
}

} // namespace

LoginScreen::LoginScreen(ProviderContainer& container, Router& router, QWidget* parent)
    : QWidget(parent), m_container(container), m_router(router)
{
    setObjectName(QStringLiteral("loginScreen"));
    QVBoxLayout* column = makeFormColumn(this, 400);

    column->addWidget(new VorlenLogo(56), 0, Qt::AlignHCenter);
    m_title = new QLabel;
    m_title->setObjectName(QStringLiteral("title"));
    setThemeRole(m_title, "dialogTitle");
    m_title->setAlignment(Qt::AlignCenter);
    m_subtitle = new QLabel;
    setThemeRole(m_subtitle, "muted");
    m_subtitle->setAlignment(Qt::AlignCenter);
    column->addWidget(m_title);
    column->addWidget(m_subtitle);

    // The name label and its input share a wrapper widget so that setRegister() can hide both with
    // one call. Its margins are zero to keep the input aligned with the ones below.
    m_nameRow = new QWidget;
    auto* nameColumn = new QVBoxLayout(m_nameRow);
    nameColumn->setContentsMargins(0, 0, 0, 0);
    m_name = addLabelledInput(nameColumn, QStringLiteral("Name"), QStringLiteral("nameInput"));
    column->addWidget(m_nameRow);

    m_email = addLabelledInput(column, QStringLiteral("Email"), QStringLiteral("emailInput"));
    m_email->setInputMethodHints(Qt::ImhEmailCharactersOnly | Qt::ImhNoAutoUppercase);
    m_password = addLabelledInput(column, QStringLiteral("Password"), QStringLiteral("passwordInput"));
    m_password->setEchoMode(QLineEdit::Password);
    m_password->setInputMethodHints(Qt::ImhHiddenText | Qt::ImhSensitiveData | Qt::ImhNoPredictiveText);
    m_passwordHint = new QLabel(QStringLiteral("At least 8 characters"));
    setThemeRole(m_passwordHint, "muted");
    column->addWidget(m_passwordHint);

    m_forgot = button(QStringLiteral("forgotPasswordButton"), "text");
    m_forgot->setText(QStringLiteral("Forgot password?"));
    column->addWidget(m_forgot, 0, Qt::AlignRight);

    m_errorLabel = new QLabel;
    m_errorLabel->setObjectName(QStringLiteral("errorLabel"));
    m_errorLabel->setWordWrap(true);
    m_errorLabel->setFrameShape(QFrame::StyledPanel);
    setThemeRole(m_errorLabel, "error");
    column->addWidget(m_errorLabel);

    m_submit = button(QStringLiteral("submitButton"), "primary");
    m_google = button(QStringLiteral("googleButton"), "");
    relabelOnLanguageChange(m_google, [this] { m_google->setText(l10n().continueWithGoogle()); });
    m_switchMode = button(QStringLiteral("switchModeButton"), "text");
    column->addWidget(m_submit);
    column->addWidget(m_google);
    column->addWidget(m_switchMode, 0, Qt::AlignHCenter);
    column->addStretch();

    connect(m_submit, &QPushButton::clicked, this, [this] { submit(); });
    connect(m_password, &QLineEdit::returnPressed, this, [this] {
        if (!m_busy)
            submit();
    });
    connect(m_google, &QPushButton::clicked, this, [this] { signInWithGoogle(); });
    connect(m_switchMode, &QPushButton::clicked, this, [this] {
        // The error is cleared here and not inside setRegister(), because showFailure() also
        // switches the mode and needs its message to stay visible.
        setRegister(!m_isRegister);
        setError(std::nullopt);
    });
    connect(m_forgot, &QPushButton::clicked, this,
            [] { openWebPage(QString::fromLatin1(kWebBaseUrl) + QStringLiteral("/forgot-password")); });

    // These calls establish the starting state and must come after all widgets exist:
    // setRegister() itself calls setBusy(), which touches the inputs and buttons.
    setRegister(false);
    setBusy(false);
    setError(std::nullopt);
}

void LoginScreen::setRegister(bool isRegister)
{
    m_isRegister = isRegister;
    m_title->setText(isRegister ? QStringLiteral("Create account") : QStringLiteral("Welcome back"));
    m_subtitle->setText(isRegister ? QStringLiteral("Get started with vorlen")
                                   : QStringLiteral("Sign in to continue"));
    m_nameRow->setVisible(isRegister);
    m_passwordHint->setVisible(isRegister);
    m_forgot->setVisible(!isRegister);
    m_switchMode->setText(isRegister ? QStringLiteral("Already have an account? Sign in")
                                     : QStringLiteral("Need an account? Sign up"));
    // The submit caption depends on both flags, so a mode change has to run setBusy() again with
    // the unchanged value; otherwise "Sign in" would remain on the registration form.
    setBusy(m_busy);
}

void LoginScreen::setBusy(bool busy)
{
    m_busy = busy;
    m_submit->setText(busy           ? QStringLiteral("Please wait…")
                      : m_isRegister ? QStringLiteral("Sign up")
                                     : QStringLiteral("Sign in"));
    // Disabling the mode switch along with the inputs keeps the user from changing m_isRegister
    // during a request, so showFailure() judges the answer by the mode in which it was sent.
    for (QWidget* control : std::initializer_list<QWidget*>{m_name, m_email, m_password, m_submit, m_google,
                                                            m_switchMode, m_forgot})
        control->setEnabled(!busy);
}

void LoginScreen::setError(std::optional<QString> error)
{
    // The stored value and the label change together; nullopt empties and hides the label, so no
    // blank frame is left in the column.
    m_error = std::move(error);
    m_errorLabel->setText(m_error.value_or(QString()));
    m_errorLabel->setVisible(m_error.has_value());
}

QString LoginScreen::verifyLocation() const
{
    return QStringLiteral("/verify-email?email=") +
           QString::fromLatin1(QUrl::toPercentEncoding(m_submittedEmail));
}

void LoginScreen::showFailure(const std::exception_ptr& failure)
{
    // Comes before the branches so that the form is usable again whatever the failure was, and so
    // that setRegister() below picks up the idle state.
    setBusy(false);
    try {
        // Rethrowing is how the stored exception is sorted by type: API errors bring a code and
        // status, anything else goes through failureText().
        std::rethrow_exception(failure);
    } catch (const VorlenApiException& api) {
        if (api.code() == QStringLiteral("EMAIL_NOT_VERIFIED")) {
            m_router.replace(verifyLocation());
        } else if (api.statusCode() == 409 && m_isRegister) {
            // A conflict while registering turns the form into sign-in and leaves the typed email
            // in place. The server's message gets the hint appended, so "Email taken" reads "Email
            // taken. Sign in with this email instead."
            setError(api.message() + QStringLiteral(". Sign in with this email instead."));
            setRegister(false);
        } else {
            setError(api.message());
        }
    } catch (...) {
        setError(failureText(failure));
    }
}

void LoginScreen::submit()
{
    if (m_busy)
        return;
    // A failed check returns before m_submittedEmail and the busy state are touched, and no
    // request is sent.
    if (auto problem = loginFormError(m_email->text(), m_password->text(), m_name->text(), m_isRegister)) {
        setError(problem);
        return;
    }
    // What was submitted, not what the fields hold when the answer comes.
    m_submittedEmail = m_email->text().trimmed();
    setBusy(true);
    setError(std::nullopt);
    // Email and name are sent trimmed, just as loginFormError() judged them, while the password
    // goes out exactly as typed.
    runOwned(this, submitFlow(m_submittedEmail, m_name->text().trimmed(), m_password->text()),
             [this](const std::exception_ptr& failure) { showFailure(failure); });
}

QCoro::Task<void> LoginScreen::submitFlow(QString email, QString name, QString password)
{
    AuthController& auth = m_container.read(authControllerProvider);
    if (m_isRegister) {
        // If this await throws, the lines after it are skipped: there is no navigation, and
        // showFailure() ends the busy state instead of the last line of this coroutine.
        co_await whileAlive(this, auth.registerAccount(email, name, password));
        m_router.replace(verifyLocation());
    } else {
        co_await whileAlive(this, auth.login(email, password));
        m_router.replace(QStringLiteral("/"));
    }
    setBusy(false);
}

// Reads none of the form's fields, so it skips loginFormError() and works with an empty form.
void LoginScreen::signInWithGoogle()
{
    if (m_busy)
        return;
    setBusy(true);
    setError(std::nullopt);
    runOwned(this, googleFlow(), [this](const std::exception_ptr& failure) { showFailure(failure); });
}

QCoro::Task<void> LoginScreen::googleFlow()
{
    const GoogleBrowserLoginStart start =
        co_await whileAlive(this, apiClient(m_container).startGoogleBrowserLogin());
    // The browser page must open before the next await, which waits for the login begun there.
    // start.state ties that completion to the page just opened; start lives in the coroutine
    // frame, so it remains valid across the suspension.
    openWebPage(start.url);
    co_await whileAlive(this,
                        m_container.read(authControllerProvider).completeGoogleBrowserLogin(start.state));
    m_router.replace(QStringLiteral("/"));
    setBusy(false);
}

} // namespace vorlen
