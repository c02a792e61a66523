#pragma once

#include <QAbstractButton>

namespace vorlen {

// A painted button of the chrome. Its focus ring shows only when the keyboard brought the focus,
// so a click or a newly shown window does not leave a row outlined.
class ShellButton : public QAbstractButton
{
public:
    explicit ShellButton(QWidget* parent = nullptr);

protected:
    bool showsFocusRing() const { return hasFocus() && m_keyboardFocus; }

    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    bool m_keyboardFocus = false;
};

} // namespace vorlen
