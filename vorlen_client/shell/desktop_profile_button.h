#pragma once

#include "vorlen_client/shell/shell_button.h"

#include <functional>

namespace vorlen {

// The account button at the end of the top bar: a square with a person icon. Screens pass an
// action that opens their end drawer.
class DesktopProfileButton : public ShellButton
{
public:
    explicit DesktopProfileButton(std::function<void()> onTap, QWidget* parent = nullptr);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::function<void()> m_onTap;
};

} // namespace vorlen
