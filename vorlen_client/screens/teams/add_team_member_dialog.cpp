#include "vorlen_client/screens/teams/add_team_member_dialog.h"

#include "vorlen_api_client/vorlen_api_client.h"
#include "vorlen_api_client/vorlen_api_exception.h"
#include "vorlen_client/account/account_usage_provider.h"
#include "vorlen_client/framework/owned_task.h"
#include "vorlen_client/l10n/vorlen_l10n.h"
#include "vorlen_client/providers/api_client_provider.h"
#include "vorlen_client/providers/auth_providers.h"
#include "vorlen_client/screens/teams/team_member_form_check.h"
#include "vorlen_client/screens/teams/team_members_provider.h"
#include "vorlen_client/widgets/dialog_buttons.h"
#include "vorlen_client/widgets/dialog_finished.h"
#include "vorlen_client/widgets/form_column.h"
#include "vorlen_models/team_member.h"
#include "vorlen_models/user.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace vorlen {

namespace {

constexpr int kFieldWidth = 360;

} // namespace

AddTeamMemberDialog::AddTeamMemberDialog(ProviderContainer& container, QWidget* parent)
    : QDialog(parent), m_container(container), m_error(new QLabel)
{
    const VorlenL10n texts = l10n();
    setObjectName(QStringLiteral("addTeamMemberDialog"));
    setWindowTitle(texts.addTeamMember());
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 24, 24, 16);
    column->setSpacing(8);
    auto* heading = new QLabel(texts.addTeamMember());
    setThemeRole(heading, "dialogTitle");
    column->addWidget(heading);
    column->addSpacing(8);

    m_name = addLabelledInput(column, texts.name(), QStringLiteral("memberNameField"));
    m_email = addLabelledInput(column, texts.email(), QStringLiteral("memberEmailField"));
    m_email->setInputMethodHints(Qt::ImhEmailCharactersOnly | Qt::ImhNoAutoUppercase);
    m_password = addLabelledInput(column, texts.password(), QStringLiteral("memberPasswordField"));
    m_password->setEchoMode(QLineEdit::Password);
    m_password->setInputMethodHints(Qt::ImhHiddenText | Qt::ImhSensitiveData | Qt::ImhNoPredictiveText);
    for (QLineEdit* field : {m_name, m_email, m_password})
        field->setFixedWidth(kFieldWidth);
    // Return walks through the fields in order, from name to e-mail to password.
    connect(m_name, &QLineEdit::returnPressed, m_email, [this] { m_email->setFocus(); });
    connect(m_email, &QLineEdit::returnPressed, m_password, [this] { m_password->setFocus(); });

    m_error->setObjectName(QStringLiteral("memberError"));
    m_error->setWordWrap(true);
    m_error->setMaximumWidth(kFieldWidth);
    setThemeRole(m_error, "error");
    m_error->hide();
    column->addWidget(m_error);
    column->addSpacing(8);

    const DialogButtons buttons = makeDialogButtons(texts.cancel(), QStringLiteral("addMemberCancel"),
                                                    texts.create(), QStringLiteral("addMemberCreate"));
    m_cancel = buttons.dismiss;
    m_create = buttons.confirm;
    column->addLayout(buttons.row);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_create, &QPushButton::clicked, this, &AddTeamMemberDialog::create);
}

QString AddTeamMemberDialog::errorText() const
{
    // isHidden() reports the label's own hide flag, so the text is found even while the dialog
    // itself is not on screen; isVisible() would be false then.
    return m_error->isHidden() ? QString() : m_error->text();
}

void AddTeamMemberDialog::setError(const QString& text)
{
    m_error->setText(text);
    m_error->setVisible(!text.isEmpty());
}

void AddTeamMemberDialog::create()
{
    const QString name = m_name->text().trimmed();
    const QString email = m_email->text().trimmed();
    // Spaces can be part of a password, so it is measured and sent as typed.
    const QString password = m_password->text();
    if (const std::optional<QString> error = teamMemberFormError(name, email, password, l10n())) {
        setError(*error);
        return;
    }
    // No busy state: each press asks the server again, and the server refuses a duplicate.
    runOwned(this, createFlow(email, name, password));
}

namespace {

// Creates the member and has the member list and the plan's usage fetched again: a member the
// server created is listed whether or not the dialog is still there to say so.
QCoro::Task<bool> createMemberAndRefresh(ProviderContainer& container, QString email, QString name,
                                         QString password)
{
    co_await apiClient(container).createTeamMember(email, name, password);
    container.read(teamMembersProvider).invalidate();
    container.read(accountUsageProvider).invalidate();
    co_return true;
}

// The text to show when `creation` failed, or none. A small coroutine of its own: GCC 12 mishandles
// co_await in try blocks of longer ones.
QCoro::Task<std::optional<QString>> failureTextOf(QCoro::Task<bool> creation)
{
    try {
        co_await std::move(creation);
    } catch (const VorlenApiException& error) {
        co_return error.message();
    } catch (const std::exception& error) {
        co_return QString::fromUtf8(error.what());
    }
    co_return std::nullopt;
}

} // namespace

QCoro::Task<void> AddTeamMemberDialog::createFlow(QString email, QString name, QString password)
{
    // Cancelling while the request runs closes the dialog (and ends this flow at its wait), but the
    // creation runs to its end.
    QCoro::Task<bool> creation =
        finishThenReport(this, createMemberAndRefresh(m_container, email, name, password), [this](bool) {
            if (isVisible())
                accept();
        });
    const std::optional<QString> failure = co_await whileAlive(this, failureTextOf(std::move(creation)));
    if (failure)
        setError(*failure);
}

QCoro::Task<bool> showAddTeamMemberDialog(ProviderContainer& container, QWidget* parent)
{
    const std::optional<User>& user = container.read(authUserProvider).value();
    if (!user || user->isSubaccount())
        co_return false;
    auto* dialog = new AddTeamMemberDialog(container, parent);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
    // The dialog accepts only once the member exists and the lists are stale.
    const std::optional<int> result = co_await dialogFinished(dialog);
    co_return result == QDialog::Accepted;
}

} // namespace vorlen
