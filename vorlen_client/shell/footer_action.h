#pragma once

#include "vorlen_client/shell/shell_button.h"

#include <functional>

namespace vorlen {

// A compact text button of a footer: a small icon and label, both muted.
class FooterAction : public ShellButton
{
public:
    FooterAction(const QString& iconName, const QString& label, std::function<void()> onPressed,
                 QWidget* parent = nullptr);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_iconName;
    std::function<void()> m_onPressed;
};

} // namespace vorlen
