#pragma once

#include <QAbstractButton>

namespace vorlen {

// A labelled on/off switch: the label on the left, the switch at the right end. Space toggles it;
// its label is its name for assistive technology.
class ToggleSwitch : public QAbstractButton
{
public:
    explicit ToggleSwitch(QWidget* parent = nullptr);

    void setLabel(const QString& label);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    bool m_keyboardFocus = false;
};

} // namespace vorlen
