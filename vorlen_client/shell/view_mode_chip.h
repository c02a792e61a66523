#pragma once

#include "vorlen_client/shell/shell_button.h"

namespace vorlen {

// One segment of the list/grid switch: an icon on the soft accent while it is the current mode.
class ViewModeChip : public ShellButton
{
public:
    ViewModeChip(const QString& iconName, const QString& label, QWidget* parent = nullptr);

    void setLabel(const QString& label);
    void setCurrent(bool current);
    bool isCurrent() const { return m_current; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    // A click asks the owner, which sets the state: the button never checks itself.
    void nextCheckState() override {}

private:
    QString m_iconName;
    bool m_current = false;
};

} // namespace vorlen
