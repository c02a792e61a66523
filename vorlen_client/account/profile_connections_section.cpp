/*
 * Shows the state of the Google connection and runs connecting and disconnecting as coroutines.
 * Connecting asks the server for an address, opens it in the browser and then polls the status
 * provider, since the sign-in finishes outside the application. Disconnecting asks for
 * confirmation first, then calls the server and invalidates the status. The provider's changed
 * signal leads to showStatus(), so the flows never set the row's texts themselves. While m_busy is
 * set, new clicks on either control are ignored.
 */
#include "vorlen_client/account/profile_connections_section.h"

#include "vorlen_api_client/vorlen_api_client.h"
#include "vorlen_api_client/vorlen_api_exception.h"
#include "vorlen_client/account/google_connection_row.h"
#include "vorlen_client/framework/owned_task.h"
#include "vorlen_client/l10n/vorlen_l10n.h"
#include "vorlen_client/library/meetings_provider.h"
#include "vorlen_client/providers/api_client_provider.h"
#include "vorlen_client/providers/auth_providers.h"
#include "vorlen_client/providers/message_bar.h"
#include "vorlen_client/theme/current_colors.h"
#include "vorlen_client/theme/vorlen_text_theme.h"
#include "vorlen_client/widgets/dialog_buttons.h"
#include "vorlen_client/widgets/dialog_finished.h"
#include "vorlen_client/widgets/form_column.h"
#include "vorlen_client/widgets/language_change.h"
#include "vorlen_client/widgets/material_icon.h"
#include "vorlen_models/google_status.h"

#include <QDesktopServices>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

namespace vorlen {

namespace {

// Only web pages go to the browser; the address comes from the server. It may carry the
// session token, so it is handed to the system and otherwise forgotten.
bool openInBrowser(const QString& address)
{
    const QUrl url(address);
    const QString scheme = url.scheme().toLower();
    // An empty address is not a valid URL and is refused, as is one with a scheme such as file. A
    // false result can also mean that the system could not open the page; the caller treats both
    // alike.
    if (!url.isValid() || (scheme != u"http" && scheme != u"https"))
        return false;
    return QDesktopServices::openUrl(url);
}

} // namespace

ProfileConnectionsSection::ProfileConnectionsSection(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), m_container(container), m_title(new QLabel), m_row(new GoogleConnectionRow),
      m_disconnect(new QPushButton), m_pollTimer(new QTimer(this))
{
    setObjectName(QStringLiteral("profileConnectionsSection"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    m_title->setObjectName(QStringLiteral("connectionsTitle"));
    m_title->setFont(VorlenTextTheme::sectionMeta({}).font());
    setThemeRole(m_title, "muted");
    column->addWidget(m_title);
    column->addWidget(m_row);
    m_disconnect->setObjectName(QStringLiteral("disconnectGoogleButton"));
    setThemeRole(m_disconnect, "text");
    m_disconnect->setIcon(makeMaterialIcon(QStringLiteral("link_off"), 18, currentVorlenColors().accent()));
    column->addWidget(m_disconnect, 0, Qt::AlignLeft);

    // Single shot, because a new wait may begin only after the previous status request has ended;
    // pollStepFlow() starts the timer again.
    m_pollTimer->setSingleShot(true);
    m_pollTimer->setInterval(defaultPollIntervalMs);
    connect(m_pollTimer, &QTimer::timeout, this, &ProfileConnectionsSection::pollStep);
    connect(m_row, &QAbstractButton::clicked, this, &ProfileConnectionsSection::connectGoogle);
    connect(m_disconnect, &QPushButton::clicked, this, &ProfileConnectionsSection::disconnectGoogle);
    connect(&container.read(googleStatusProvider), &ProviderNode::changed, this,
            &ProfileConnectionsSection::showStatus);
    relabelOnLanguageChange(this, [this] {
        m_title->setText(l10n().connections());
        m_disconnect->setText(l10n().disconnectGoogle());
        showStatus();
    });
    // Shows the state already held. The invalidation below waits for the next turn of the event
    // loop, after the constructor has returned.
    showStatus();
    // Each opening of the drawer asks for a fresh status.
    QTimer::singleShot(0, this, [this] { m_container.read(googleStatusProvider).invalidate(); });
}

void ProfileConnectionsSection::setPollInterval(int milliseconds)
{
    m_pollTimer->setInterval(milliseconds);
}

bool ProfileConnectionsSection::isPolling() const
{
    // The timer is idle while a step waits for its answer, so m_stepRunning covers that gap
    // between two waits.
    return m_pollTimer->isActive() || m_stepRunning;
}

void ProfileConnectionsSection::showStatus()
{
    const VorlenL10n texts = l10n();
    const AsyncValue<GoogleStatus>& status = m_container.read(googleStatusProvider).state();
    // No value, whether still loading or failed, counts as not connected: the row then offers
    // connecting and the disconnect button stays hidden.
    const bool connected = status.value && status.value->connected;
    QString title;
    if (!connected)
        title = texts.connectGoogle();
    else
        title = texts.googleConnected(status.value->email);
    QString subtitle;
    // A value is looked at before an error, so the error text appears only when there is no status
    // to show.
    if (status.value)
        subtitle = connected ? texts.googleReconnectHint() : texts.googleConnectHint();
    else if (status.hasError())
        subtitle = status.errorText;
    else
        subtitle = texts.checkingGoogleStatus();
    m_row->setContent(connected, title, subtitle);
    m_disconnect->setVisible(connected);
}

void ProfileConnectionsSection::setBusy(bool busy)
{
    m_busy = busy;
    m_row->setBusy(busy);
    m_disconnect->setEnabled(!busy);
}

void ProfileConnectionsSection::connectGoogle()
{
    if (m_busy)
        return;
    runOwned(this, connectFlow(), showInMessageBar(m_container));
}

void ProfileConnectionsSection::disconnectGoogle()
{
    if (m_busy)
        return;
    runOwned(this, disconnectFlow(), showInMessageBar(m_container));
}

QCoro::Task<void> ProfileConnectionsSection::connectFlow()
{
    const std::optional<QString> token = m_container.read(authTokenProvider).value();
    // An empty token is treated like a missing one. This returns before setBusy(true), so there is
    // nothing to undo.
    if (!token || token->isEmpty()) {
        m_container.read(messageBarProvider).show(l10n().signInRequired());
        co_return;
    }
    setBusy(true);
    std::optional<QString> address;
    std::optional<QString> failure;
    try {
        // Only a one-time address goes to the browser: the session token must never reach its
        // history, its processes' argv or the server's access logs. A server that offers none
        // cannot be connected from here.
        address = co_await whileAlive(this, apiClient(m_container).createGoogleAuthSession());
        if (address->isEmpty())
            failure = l10n().googleConnectUnsupported();
    } catch (const VorlenApiException& error) {
        const std::optional<int> status = error.statusCode();
        // These codes are read as a server without this feature. An error with no status code
        // equals none of them and falls through to its own message.
        if (status == 404 || status == 405 || status == 501)
            failure = l10n().googleConnectUnsupported();
        else
            failure = error.message();
    } catch (const std::exception& error) {
        failure = QString::fromUtf8(error.what());
    }
    // An empty address has set failure above, so it does not reach the browser although address
    // holds a value.
    if (address && !failure) {
        if (openInBrowser(*address))
            startPoll();
        else
            failure = l10n().browserOpenFailed();
    }
    if (failure)
        m_container.read(messageBarProvider).show(*failure);
    // Busy ends once the browser has been opened, not when the account is connected. The row can
    // therefore be clicked again during polling, for instance after the browser page was closed,
    // and startPoll() then begins a full new round.
    setBusy(false);
}

void ProfileConnectionsSection::startPoll()
{
    m_pollsLeft = maxPolls;
    m_pollsMade = 0;
    // A running step sees the refilled count when it ends and starts the timer itself, unless it
    // finds the account connected. Starting the timer here as well could let two steps overlap.
    if (!m_stepRunning)
        m_pollTimer->start();
}

void ProfileConnectionsSection::pollStep()
{
    if (m_pollsLeft <= 0)
        return;
    --m_pollsLeft;
    ++m_pollsMade;
    // Set before the flow starts, because the flow clears it at its end and might finish without
    // ever suspending; set afterwards, it could stay true for good.
    m_stepRunning = true;
    runOwned(this, pollStepFlow());
}

QCoro::Task<void> ProfileConnectionsSection::pollStepFlow()
{
    AsyncProvider<GoogleStatus>& status = m_container.read(googleStatusProvider);
    // Invalidated before result() is awaited, so that the step asks for a new status instead of
    // settling for the one already held.
    status.invalidate();
    bool connected = false;
    try {
        const GoogleStatus value = co_await whileAlive(this, status.result());
        connected = value.connected;
    } catch (const std::exception&) {
        // A failed request ends only this step; the row shows it.
    }
    m_stepRunning = false;
    // Polling stops at the first connected status or when the count runs out. With one poll left,
    // pollStep() lowers it to 0 before the request, so a negative answer here does not start
    // another wait. A failed request leaves connected false and uses up one poll.
    if (!connected && m_pollsLeft > 0)
        m_pollTimer->start();
}

QCoro::Task<void> ProfileConnectionsSection::disconnectFlow()
{
    const std::optional<bool> answer = co_await whileAlive(this, askToDisconnect());
    // Both false and no answer differ from true, so only an explicit confirmation goes on to the
    // server.
    if (answer != true)
        co_return;
    setBusy(true);
    std::optional<QString> failure;
    try {
        co_await whileAlive(this, apiClient(m_container).disconnectGoogle());
    } catch (const VorlenApiException& error) {
        failure = error.message();
    } catch (const std::exception& error) {
        failure = QString::fromUtf8(error.what());
    }
    // Done after a failure too, so that the row shows what the server reports now rather than what
    // the request was meant to achieve.
    m_container.read(googleStatusProvider).invalidate();
    if (failure)
        m_container.read(messageBarProvider).show(*failure);
    setBusy(false);
}

QCoro::Task<std::optional<bool>> ProfileConnectionsSection::askToDisconnect()
{
    const VorlenL10n texts = l10n();
    auto* dialog = new QDialog(this);
    dialog->setObjectName(QStringLiteral("disconnectGoogleDialog"));
    // The dialog frees itself on closing; as a child of the section it also goes away if the
    // section is destroyed first.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(texts.disconnectGoogle());
    auto* column = new QVBoxLayout(dialog);
    column->setContentsMargins(24, 24, 24, 16);
    column->setSpacing(16);
    auto* heading = new QLabel(texts.disconnectGoogle());
    setThemeRole(heading, "dialogTitle");
    column->addWidget(heading);
    auto* body = new QLabel(texts.disconnectGoogleConfirm());
    body->setWordWrap(true);
    setThemeRole(body, "dialogContent");
    column->addWidget(body);
    const DialogButtons buttons =
        makeDialogButtons(texts.cancel(), QStringLiteral("disconnectGoogleCancel"), texts.disconnectGoogle(),
                          QStringLiteral("disconnectGoogleConfirm"), "destructive");
    column->addLayout(buttons.row);
    connect(buttons.dismiss, &QPushButton::clicked, dialog, &QDialog::reject);
    connect(buttons.confirm, &QPushButton::clicked, dialog, &QDialog::accept);
    m_dialog = dialog;
    dialog->open();
    const std::optional<int> result = co_await dialogFinished(dialog);
    // Accepted gives true and any other result code, such as the one from Escape or the cancel
    // button, gives false. When dialogFinished() yields no result, the answer stays empty instead
    // of counting as a refusal.
    co_return result ? std::optional<bool>(*result == QDialog::Accepted) : std::nullopt;
}

} // namespace vorlen
