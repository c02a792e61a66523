#pragma once

#include "vorlen_client/theme/vorlen_colors.h"

#include <QAbstractButton>

class QVariantAnimation;

namespace vorlen {

// A round button showing one Material icon. Its tooltip is also its name for assistive
// technology. While busy it turns into a spinner and takes no presses.
class IconButton : public QAbstractButton
{
public:
    IconButton(const QString& icon, int iconSize, QWidget* parent = nullptr);

    void setIcon(const QString& icon);
    // The tooltip and the accessible name, which must not differ.
    void setLabel(const QString& label);
    // The palette colour of the icon, read at paint time so it follows the theme.
    void setIconRole(VorlenColorRole role);
    void setBusy(bool busy);
    bool isBusy() const { return m_busy; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    QString m_icon;
    int m_iconSize;
    VorlenColorRole m_role = VorlenColorRole::textMuted;
    bool m_busy = false;
    bool m_keyboardFocus = false;
    QVariantAnimation* m_spin;
};

} // namespace vorlen
