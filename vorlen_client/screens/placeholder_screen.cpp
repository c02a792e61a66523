/*
 * Fills one column, in the constructor, with a heading, a detail line and the buttons that lead
 * away. The user and the route are read once, so a later change to either does not alter the text,
 * whereas the captions are set again when the language changes. The button handlers capture the
 * container and the router by reference, so both must outlive the screen.
 */
#include "vorlen_client/screens/placeholder_screen.h"

#include "vorlen_client/framework/owned_task.h"
#include "vorlen_client/framework/router/route_match.h"
#include "vorlen_client/framework/router/router.h"
#include "vorlen_client/l10n/vorlen_l10n.h"
#include "vorlen_client/providers/auth_providers.h"
#include "vorlen_client/widgets/form_column.h"
#include "vorlen_client/widgets/language_change.h"
#include "vorlen_client/widgets/vorlen_logo.h"
#include "vorlen_models/user.h"

#include <QCoroTask>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace vorlen {

PlaceholderScreen::PlaceholderScreen(ProviderContainer& container, Router& router, Title title,
                                     const RouteMatch& match, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("placeholderScreen"));
    QVBoxLayout* column = makeFormColumn(this, 480);
    column->addWidget(new VorlenLogo(56), 0, Qt::AlignHCenter);
    auto* heading = new QLabel;
    heading->setObjectName(QStringLiteral("title"));
    setThemeRole(heading, "dialogTitle");
    heading->setAlignment(Qt::AlignCenter);
    column->addWidget(heading);

    const auto& user = container.read(authUserProvider).value();
    // Without a signed-in user the first line is empty. Both values go into a single arg() call,
    // so a "%2" inside a user's name is not taken for the second placeholder.
    auto* detail = new QLabel(
        QStringLiteral("%1\nThis part of Vorlen is not built yet (%2).")
            .arg(user ? user->name + QStringLiteral(" · ") + user->email : QString(), match.location));
    detail->setWordWrap(true);
    detail->setAlignment(Qt::AlignCenter);
    setThemeRole(detail, "muted");
    column->addWidget(detail);

    // On "/" itself the button would only lead back to the same place.
    if (match.path != QStringLiteral("/")) {
        auto* home = new QPushButton;
        home->setObjectName(QStringLiteral("homeButton"));
        relabelOnLanguageChange(home, [home] { home->setText(l10n().home()); });
        // With the router as context object, the connection ends if the router is destroyed first.
        connect(home, &QPushButton::clicked, &router, [&router] { router.replace(QStringLiteral("/")); });
        column->addWidget(home);
    }
    auto* logOut = new QPushButton;
    relabelOnLanguageChange(logOut, [logOut] { logOut->setText(l10n().logOut()); });
    logOut->setObjectName(QStringLiteral("logOutButton"));
    setThemeRole(logOut, "primary");
    connect(logOut, &QPushButton::clicked, this,
            [this, &container] { runOwned(this, container.read(authControllerProvider).logout()); });
    column->addWidget(logOut);
    column->addStretch();
    // The captured title is an accessor, not a text, so each run asks the catalog again. The
    // parentheses around the member access are required, because a call binds tighter than ".*".
    relabelOnLanguageChange(heading, [heading, title] { heading->setText((l10n().*title)()); });
}

} // namespace vorlen
