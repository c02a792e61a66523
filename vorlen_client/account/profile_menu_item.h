#pragma once

#include "vorlen_client/shell/shell_button.h"

namespace vorlen {

// One row of the account drawer's menu: an icon and a label, tappable as a whole.
class ProfileMenuItem : public ShellButton
{
    Q_OBJECT

public:
    ProfileMenuItem(const QString& iconName, QWidget* parent = nullptr);

    void setLabel(const QString& label);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_iconName;
};

} // namespace vorlen
