#pragma once

#include <QAbstractButton>

namespace vorlen {

// A small circular button showing one Material icon, painted in the colours of the moment.
class RoundIconButton : public QAbstractButton
{
    Q_OBJECT

public:
    RoundIconButton(const QString& icon, int diameter, QWidget* parent = nullptr);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_icon;
    int m_diameter;
};

} // namespace vorlen
