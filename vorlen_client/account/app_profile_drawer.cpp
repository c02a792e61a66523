/*
 * Fills the profile drawer when it is shown and discards the content when it is hidden, so each
 * opening starts from the current user, texts and colours. buildContent() stacks the header,
 * profile row, plan card, connections section and menu in a scroll area. The menu actions close
 * the drawer before they navigate, open a dialog or log out. Closing goes through the enclosing
 * DesktopAppShell if there is one, and hiding then drops the content.
 */
#include "vorlen_client/account/app_profile_drawer.h"

#include "vorlen_client/account/account_plan_card.h"
#include "vorlen_client/account/app_settings_dialog.h"
#include "vorlen_client/account/initials.h"
#include "vorlen_client/account/profile_connections_section.h"
#include "vorlen_client/account/profile_menu_item.h"
#include "vorlen_client/account/profile_settings_dialog.h"
#include "vorlen_client/framework/owned_task.h"
#include "vorlen_client/framework/router/router.h"
#include "vorlen_client/l10n/vorlen_l10n.h"
#include "vorlen_client/providers/auth_controller.h"
#include "vorlen_client/providers/auth_providers.h"
#include "vorlen_client/shell/desktop_app_shell.h"
#include "vorlen_client/shell/shell_paint.h"
#include "vorlen_client/theme/current_colors.h"
#include "vorlen_client/theme/vorlen_text_theme.h"
#include "vorlen_client/widgets/form_column.h"
#include "vorlen_client/widgets/icon_button.h"
#include "vorlen_models/user.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

namespace vorlen {

namespace {

constexpr int kTileSize = 52;

// The colours are written into the style sheet as fixed values, so a theme change reaches the tile
// when the content is next built.
QLabel* initialsTile(const QString& text)
{
    auto* tile = new QLabel(text);
    tile->setObjectName(QStringLiteral("profileInitials"));
    tile->setFixedSize(kTileSize, kTileSize);
    tile->setAlignment(Qt::AlignCenter);
    tile->setFont(shellFont(20, QFont::DemiBold));
    const VorlenColors& colors = currentVorlenColors();
    tile->setStyleSheet(QStringLiteral("background: %1; color: %2; border-radius: 14px;")
                            .arg(colors.accent().name(), colors.onAccent().name()));
    return tile;
}

} // namespace

// Only the empty frame and its layout are made here; the layout must exist before showEvent() adds
// the content to it.
AppProfileDrawer::AppProfileDrawer(ProviderContainer& container, Router& router, QWidget* parent)
    : QFrame(parent), m_container(container), m_router(router)
{
    setObjectName(QStringLiteral("profileDrawer"));
    setThemeRole(this, "card");
    setFixedWidth(drawerWidth);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
}

// Null while the drawer is hidden. The card belongs to the content, so callers must not keep the
// pointer past the next hide.
AccountPlanCard* AppProfileDrawer::planCard() const
{
    return m_content ? m_content->findChild<AccountPlanCard*>() : nullptr;
}

ProfileConnectionsSection* AppProfileDrawer::connectionsSection() const
{
    return m_content ? m_content->findChild<ProfileConnectionsSection*>() : nullptr;
}

void AppProfileDrawer::showEvent(QShowEvent* event)
{
    // The check keeps a repeated show event from stacking a second content in the layout.
    if (!m_content) {
        m_content = buildContent();
        layout()->addWidget(m_content);
    }
    QFrame::showEvent(event);
}

// Deletion is deferred because a click on a button inside the content may be what hides the
// drawer, and that button must survive until its signal handler returns.
void AppProfileDrawer::hideEvent(QHideEvent* event)
{
    // The sections go with the drawer: a running poll stops and a busy state is forgotten.
    if (m_content)
        m_content->deleteLater();
    // Cleared at once, although the widget is deleted later, so that showing the drawer again
    // builds new content instead of reusing the doomed one.
    m_content = nullptr;
    QFrame::hideEvent(event);
}

QWidget* AppProfileDrawer::buildContent()
{
    const VorlenL10n texts = l10n();
    // A snapshot: the name, email, initials and menu below do not follow a change of user while
    // the drawer stays open.
    const std::optional<User> user = m_container.read(authUserProvider).value();

    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("profileDrawerContent"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* page = new QWidget;
    // The page and the viewport paint no background of their own, so the drawer's card surface
    // shows through.
    page->setAutoFillBackground(false);
    scroll->setWidget(page);
    scroll->viewport()->setAutoFillBackground(false);
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(16);

    auto* header = new QHBoxLayout;
    auto* title = new QLabel(texts.account());
    title->setObjectName(QStringLiteral("drawerTitle"));
    title->setFont(VorlenTextTheme::sectionTitle({}).font());
    header->addWidget(title, 1);
    auto* close = new IconButton(QStringLiteral("close"), 20);
    close->setObjectName(QStringLiteral("drawerClose"));
    close->setLabel(texts.close());
    connect(close, &QAbstractButton::clicked, this, &AppProfileDrawer::closeDrawer);
    header->addWidget(close);
    column->addLayout(header);

    auto* profile = new QHBoxLayout;
    profile->setSpacing(12);
    profile->addWidget(initialsTile(initials(user)));
    auto* who = new QVBoxLayout;
    who->setSpacing(2);
    auto* name = new QLabel(user ? user->name : texts.guest());
    name->setObjectName(QStringLiteral("profileName"));
    name->setFont(shellFont(15, QFont::DemiBold));
    auto* email = new QLabel(user ? user->email : QString());
    email->setObjectName(QStringLiteral("profileEmail"));
    setThemeRole(email, "muted");
    // One line each: a long name or address is cut at the drawer's edge.
    for (QLabel* line : {name, email}) {
        line->setMinimumWidth(1);
        line->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    }
    // This stretch and the one after the email centre the two lines vertically beside the initials
    // tile.
    who->addStretch();
    who->addWidget(name);
    who->addWidget(email);
    who->addStretch();
    profile->addLayout(who, 1);
    column->addLayout(profile);

    column->addWidget(new AccountPlanCard(m_container, false));
    column->addWidget(new ProfileConnectionsSection(m_container));

    auto* menu = new QVBoxLayout;
    menu->setSpacing(2);
    // The items have no parent yet; they get the page as parent when the menu layout is added to
    // the column.
    auto addItem = [menu](const QString& icon, const QString& objectName, const QString& label) {
        auto* item = new ProfileMenuItem(icon);
        item->setObjectName(objectName);
        item->setLabel(label);
        menu->addWidget(item);
        return item;
    };
    // The entry is left out only for a known subaccount, so it also appears while no user is
    // present.
    if (!user || !user->isSubaccount()) {
        auto* team = addItem(QStringLiteral("group"), QStringLiteral("drawerTeam"), texts.teams());
        connect(team, &QAbstractButton::clicked, this, [this] {
            closeDrawer();
            m_router.replace(QStringLiteral("/teams"));
        });
    }
    auto* profileSettings =
        addItem(QStringLiteral("person"), QStringLiteral("drawerProfileSettings"), texts.profileSettings());
    connect(profileSettings, &QAbstractButton::clicked, this, [this] {
        // The host is found before closing, so the lookup does not depend on what closing does to
        // the drawer's place among its ancestors.
        QWidget* host = dialogHost();
        closeDrawer();
        showProfileSettingsSheet(m_container, host);
    });
    auto* appSettings =
        addItem(QStringLiteral("settings"), QStringLiteral("drawerAppSettings"), texts.appSettings());
    connect(appSettings, &QAbstractButton::clicked, this, [this] {
        QWidget* host = dialogHost();
        closeDrawer();
        showAppSettingsSheet(m_container, host);
    });
    menu->addSpacing(8);
    auto* logOut = addItem(QStringLiteral("logout"), QStringLiteral("drawerLogOut"), texts.logOut());
    // Signing out never fails for the user: the local session ends whatever the server says.
    connect(logOut, &QAbstractButton::clicked, this, [this] {
        closeDrawer();
        // The drawer is passed as the task's owner because the content, with the clicked item in
        // it, is discarded when the drawer hides.
        runOwned(this, m_container.read(authControllerProvider).logout());
    });
    column->addLayout(menu);
    column->addStretch();
    return scroll;
}

// Leaves hiding to the nearest enclosing shell, which opened the drawer's slot to begin with;
// without a shell among the ancestors the drawer hides itself.
void AppProfileDrawer::closeDrawer()
{
    for (QWidget* ancestor = parentWidget(); ancestor; ancestor = ancestor->parentWidget()) {
        if (auto* shell = dynamic_cast<DesktopAppShell*>(ancestor)) {
            shell->closeEndDrawer();
            return;
        }
    }
    hide();
}

// Dialogs need a host that stays after the drawer closes, so the shell is preferred over any
// widget inside the drawer. Without a shell the drawer's top-level window is used.
QWidget* AppProfileDrawer::dialogHost()
{
    for (QWidget* ancestor = parentWidget(); ancestor; ancestor = ancestor->parentWidget())
        if (dynamic_cast<DesktopAppShell*>(ancestor))
            return ancestor;
    return window();
}

} // namespace vorlen
