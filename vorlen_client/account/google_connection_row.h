#pragma once

#include "vorlen_client/shell/shell_button.h"

class QVariantAnimation;

namespace vorlen {

// The one row of the connections section: status icon, title, subtitle and, at its end, a
// spinner while busy or the icon of what tapping does.
class GoogleConnectionRow : public ShellButton
{
    Q_OBJECT

public:
    explicit GoogleConnectionRow(QWidget* parent = nullptr);

    void setContent(bool connected, const QString& title, const QString& subtitle);
    void setBusy(bool busy);
    bool isBusy() const { return m_busy; }
    QString title() const { return text(); }
    const QString& subtitle() const { return m_subtitle; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_connected = false;
    bool m_busy = false;
    QString m_subtitle;
    QVariantAnimation* m_spin;
};

} // namespace vorlen
