#pragma once

#include "vorlen_client/theme/vorlen_colors.h"

#include <QString>
#include <QWidget>

namespace vorlen {

// One Material icon in a palette colour, read when painted so that a theme change recolours it.
class SummaryGlyph : public QWidget
{
public:
    SummaryGlyph(const QString& name, int pixelSize, VorlenColorRole role, QWidget* parent = nullptr);

    const QString& name() const { return m_name; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_name;
    VorlenColorRole m_role;
};

} // namespace vorlen
