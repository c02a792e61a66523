#pragma once

#include <QAbstractButton>

class QVariantAnimation;

namespace vorlen {

// One entry of the review's tab bar: an icon over a label over an indicator that grows when the
// entry is chosen. Chosen is checked: the bar keeps its entries in an exclusive group, so a
// click, toggle() or the accessible action all choose it and the chosen one cannot be unchosen.
class ReviewTabButton : public QAbstractButton
{
public:
    ReviewTabButton(const QString& icon, const QString& label, QWidget* parent = nullptr);

    void setSelected(bool selected) { setChecked(selected); }
    bool isSelected() const { return isChecked(); }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void animateIndicator(bool selected);

    QString m_icon;
    bool m_keyboardFocus = false;
    QVariantAnimation* m_indicator;
};

} // namespace vorlen
