#pragma once

#include <QAbstractButton>

namespace vorlen {

// Back or forward by 15 seconds: a replay icon (mirrored forward) with "15" over its centre.
class SkipButton : public QAbstractButton
{
public:
    explicit SkipButton(int seconds, QWidget* parent = nullptr);

    int seconds() const { return m_seconds; }
    QSize sizeHint() const override { return {30, 30}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void relabel();

    int m_seconds;
};

} // namespace vorlen
