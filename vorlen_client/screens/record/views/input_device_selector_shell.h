#pragma once

#include "vorlen_client/shell/shell_button.h"

namespace vorlen {

// The face of the input-device picker: a microphone icon, the device's name cut to one line and,
// when it can be opened, a drop-down arrow. Disabled it fades and loses its shadow.
class InputDeviceSelectorShell : public ShellButton
{
public:
    static constexpr int faceHeight = 44;

    explicit InputDeviceSelectorShell(QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace vorlen
