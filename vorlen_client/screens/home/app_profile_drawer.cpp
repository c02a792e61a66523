/*
 * Shows the signed-in user's name and e-mail above a log-out button. The user comes from
 * authUserProvider: showUser() reads it once at construction and again on each change signal.
 * Logging out only starts the controller's task, and the labels follow when the provider reports a
 * different user. The container is held by reference and used in later clicks and updates, so it
 * must outlive the drawer.
 */
#include "vorlen_client/screens/home/app_profile_drawer.h"

#include "vorlen_client/framework/owned_task.h"
#include "vorlen_client/l10n/vorlen_l10n.h"
#include "vorlen_client/providers/auth_controller.h"
#include "vorlen_client/providers/auth_providers.h"
#include "vorlen_client/theme/vorlen_text_theme.h"
#include "vorlen_client/widgets/form_column.h"
#include "vorlen_client/widgets/language_change.h"
#include "vorlen_models/user.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace vorlen {

namespace {

constexpr int kDrawerWidth = 320;

} // namespace

AppProfileDrawer::AppProfileDrawer(ProviderContainer& container, QWidget* parent)
    : QFrame(parent), m_container(container), m_name(new QLabel), m_email(new QLabel)
{
    setObjectName(QStringLiteral("profileDrawer"));
    setThemeRole(this, "card");
    setFixedWidth(kDrawerWidth);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 32, 24, 24);
    column->setSpacing(8);
    m_name->setObjectName(QStringLiteral("profileName"));
    m_name->setFont(VorlenTextTheme::sectionTitle({}).font());
    m_name->setWordWrap(true);
    m_email->setObjectName(QStringLiteral("profileEmail"));
    setThemeRole(m_email, "muted");
    m_email->setWordWrap(true);
    column->addWidget(m_name);
    column->addWidget(m_email);
    // Takes the spare height, which keeps the log-out button at the bottom.
    column->addStretch();
    auto* logOut = new QPushButton;
    logOut->setObjectName(QStringLiteral("logOutButton"));
    setThemeRole(logOut, "destructive");
    column->addWidget(logOut);
    // Signing out never fails for the user: the local session ends whatever the server says.
    connect(logOut, &QPushButton::clicked, this,
            [this] { runOwned(this, m_container.read(authControllerProvider).logout()); });

    // The button is the only text here that depends on the language; the two labels show account
    // data.
    relabelOnLanguageChange(logOut, [logOut] { logOut->setText(l10n().logOut()); });
    connect(&container.read(authUserProvider), &ProviderNode::changed, this, &AppProfileDrawer::showUser);
    // The connection reports later changes only, so the current user has to be shown once by hand.
    showUser();
}

// Without a user both labels are emptied, so no earlier account's details stay on screen.
void AppProfileDrawer::showUser()
{
    const std::optional<User>& user = m_container.read(authUserProvider).value();
    m_name->setText(user ? user->name : QString());
    m_email->setText(user ? user->email : QString());
}

} // namespace vorlen
