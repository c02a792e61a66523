#pragma once

#include <QFrame>

class QLabel;

namespace vorlen {

class ProviderContainer;

// The account drawer at the end of the window: who is signed in, and signing out.
class AppProfileDrawer : public QFrame
{
public:
    explicit AppProfileDrawer(ProviderContainer& container, QWidget* parent = nullptr);

private:
    void showUser();

    ProviderContainer& m_container;
    QLabel* m_name;
    QLabel* m_email;
};

} // namespace vorlen
