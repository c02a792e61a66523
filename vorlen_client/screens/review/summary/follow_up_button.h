#pragma once

#include <QAbstractButton>
#include <QString>

namespace vorlen {

class BusySpinner;

// An outlined button of the follow-up panel: an icon, or a small spinner while busy, then the
// text.
class FollowUpButton : public QAbstractButton
{
    Q_OBJECT

public:
    explicit FollowUpButton(const QString& glyph, QWidget* parent = nullptr);

    void setBusy(bool busy);
    bool isBusy() const { return m_busy; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QRect iconBox() const;
    void placeSpinner();

    QString m_glyph;
    bool m_busy = false;
    BusySpinner* m_spinner;
};

} // namespace vorlen
