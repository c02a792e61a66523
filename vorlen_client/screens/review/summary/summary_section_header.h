#pragma once

#include <QAbstractButton>

namespace vorlen {

// The tappable header of a collapsible section: a chevron (down when open, right when closed)
// and the button's text in the section-title style.
class SummarySectionHeader : public QAbstractButton
{
    Q_OBJECT

public:
    explicit SummarySectionHeader(QWidget* parent = nullptr);

    void setExpanded(bool expanded);
    bool isExpanded() const { return m_expanded; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_expanded = false;
};

} // namespace vorlen
