#pragma once

#include <QFrame>
#include <QPointer>

namespace vorlen {

class AccountPlanCard;
class ProfileConnectionsSection;
class ProviderContainer;
class Router;

// The account drawer at the end of the window: who is signed in, the plan, the Google
// connection, and the ways to team management, the settings dialogs and signing out. Its
// content is built each time it is shown and discarded when it is hidden, so every opening
// starts fresh.
class AppProfileDrawer : public QFrame
{
    Q_OBJECT

public:
    static constexpr int drawerWidth = 320;

    AppProfileDrawer(ProviderContainer& container, Router& router, QWidget* parent = nullptr);

    // Null while the drawer is hidden.
    QWidget* content() const { return m_content; }
    AccountPlanCard* planCard() const;
    ProfileConnectionsSection* connectionsSection() const;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QWidget* buildContent();
    void closeDrawer();
    // Where the drawer's dialogs open: the screen, which outlives the drawer's content.
    QWidget* dialogHost();

    ProviderContainer& m_container;
    Router& m_router;
    QPointer<QWidget> m_content;
};

} // namespace vorlen
