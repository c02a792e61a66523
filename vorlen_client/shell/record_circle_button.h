#pragma once

#include "vorlen_client/shell/shell_button.h"

namespace vorlen {

// The round accent button with the record symbol that starts a recording.
class RecordCircleButton : public ShellButton
{
public:
    explicit RecordCircleButton(int diameter, QWidget* parent = nullptr);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int m_diameter;
};

} // namespace vorlen
