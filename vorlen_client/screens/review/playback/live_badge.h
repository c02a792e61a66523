#pragma once

#include <QWidget>

namespace vorlen {

// A danger-coloured pill with a dot and "Live".
class LiveBadge : public QWidget
{
public:
    explicit LiveBadge(QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QFont labelFont() const;
};

} // namespace vorlen
