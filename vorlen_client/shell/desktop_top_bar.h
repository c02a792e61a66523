#pragma once

#include <QList>
#include <QWidget>

namespace vorlen {

// The row that heads a desktop page's body: a leading view (search field or title) filling the
// width, then the actions.
class DesktopTopBar : public QWidget
{
public:
    explicit DesktopTopBar(QWidget* leading, const QList<QWidget*>& actions = {}, QWidget* parent = nullptr);

    QWidget* leading() const { return m_leading; }

private:
    QWidget* m_leading;
};

} // namespace vorlen
