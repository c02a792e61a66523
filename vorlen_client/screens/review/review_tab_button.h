#pragma once

#include <QAbstractButton>

class QVariantAnimation;

namespace vorlen {

// One entry of the review's tab bar: an icon over a label over an indicator that grows when the
// entry is chosen.
class ReviewTabButton : public QAbstractButton
{
public:
    ReviewTabButton(const QString& icon, const QString& label, QWidget* parent = nullptr);

    void setSelected(bool selected);
    bool isSelected() const { return m_selected; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    // Selection goes through the bar: a press never unchecks the chosen entry.
    void nextCheckState() override {}

private:
    QString m_icon;
    bool m_selected = false;
    bool m_keyboardFocus = false;
    QVariantAnimation* m_indicator;
};

} // namespace vorlen
