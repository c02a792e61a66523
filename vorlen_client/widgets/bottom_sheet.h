#pragma once

#include <QDialog>

namespace vorlen {

// A modal sheet that rises from the bottom of its window, as wide as the window and a share of
// its height. Escape closes it with no answer.
class BottomSheet : public QDialog
{
    Q_OBJECT

public:
    BottomSheet(QWidget* parent, double heightShare);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void place();

    double m_heightShare;
};

} // namespace vorlen
