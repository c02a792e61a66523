#pragma once

#include <QString>
#include <QWidget>

class QAbstractButton;
class QHBoxLayout;
class QLabel;

namespace vorlen {

class VorlenTextStyle;

// One row of a summary list: a leading icon, the text wrapping over the remaining width, and an
// optional trailing button. The row owns both widgets it is given.
class SummaryListRow : public QWidget
{
public:
    explicit SummaryListRow(QWidget* leading, QAbstractButton* trailing = nullptr, QWidget* parent = nullptr);

    void setText(const QString& text);
    QString text() const;
    QLabel* label() const { return m_label; }
    QWidget* leading() const { return m_leading; }
    QAbstractButton* trailing() const { return m_trailing; }

    // Defaults: list-item style, 10 points after the icon, 8 points under the row.
    void setTextStyle(const VorlenTextStyle& style);
    void setLeadingGap(int gap);
    void setBottomGap(int gap);

private:
    QWidget* m_leading;
    QAbstractButton* m_trailing;
    QLabel* m_label;
    QHBoxLayout* m_layout;
};

} // namespace vorlen
