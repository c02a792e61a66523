#pragma once

#include "vorlen_client/theme/vorlen_colors.h"

#include <QAbstractButton>
#include <QString>

namespace vorlen {

// An icon-only button (the calendar buttons of action items, "Edit dates"). Its hint is both
// its tooltip and its accessible name.
class SummaryIconButton : public QAbstractButton
{
    Q_OBJECT

public:
    SummaryIconButton(const QString& glyph, int glyphSize, VorlenColorRole role, QWidget* parent = nullptr);

    void setHint(const QString& hint);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_glyph;
    int m_glyphSize;
    VorlenColorRole m_role;
};

} // namespace vorlen
