#pragma once

#include "vorlen_client/shell/shell_button.h"

namespace vorlen {

// One destination of the primary navigation: icon and label, highlighted when selected.
class DesktopNavRow : public ShellButton
{
public:
    DesktopNavRow(const QString& iconName, const QString& label, QWidget* parent = nullptr);

    void setLabel(const QString& label);
    void setSelected(bool selected);
    bool isSelected() const { return m_selected; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    // A click asks the owner, which sets the state: the button never checks itself.
    void nextCheckState() override {}

private:
    QString m_iconName;
    bool m_selected = false;
};

} // namespace vorlen
