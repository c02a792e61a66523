/*
 * Builds small layout pieces for pages and reports when a page is shown or hidden. The new widgets
 * returned here have no parent, so the caller must place them; a child or content passed in
 * becomes owned by the page around it.
 */
#include "vorlen_client/widgets/page_helpers.h"

#include "vorlen_client/widgets/form_column.h"

#include <QEvent>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

namespace vorlen {
namespace {

// Being a child of the page it watches, it is deleted along with it, so nobody has to keep a
// pointer to it.
class ShownFollower : public QObject
{
public:
    ShownFollower(QWidget* page, std::function<void(bool)> onShown)
        : QObject(page), m_onShown(std::move(onShown))
    {
        page->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Runs before the page handles the event itself, which still reaches it because the base
        // filter returns false.
        if (watched == parent() && (event->type() == QEvent::Show || event->type() == QEvent::Hide))
            m_onShown(event->type() == QEvent::Show);
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void(bool)> m_onShown;
};

} // namespace

QWidget* centredPage(QWidget* child)
{
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    layout->addStretch();
    layout->addWidget(child, 0, Qt::AlignHCenter);
    layout->addStretch();
    return page;
}

QVBoxLayout* tightColumn(QWidget* owner)
{
    auto* layout = new QVBoxLayout(owner);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    return layout;
}

QLabel* paneLabel(const char* objectName, const char* role)
{
    auto* label = new QLabel;
    label->setObjectName(QString::fromLatin1(objectName));
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    setThemeRole(label, role);
    return label;
}

QScrollArea* scrollingPage(QWidget* content)
{
    auto* area = new QScrollArea;
    area->setWidgetResizable(true);
    area->setFrameShape(QFrame::NoFrame);
    // Content wider than the pane is cut off, with no bar to reach it.
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setWidget(content);
    return area;
}

void followShown(QWidget* page, std::function<void(bool shown)> onShown)
{
    new ShownFollower(page, std::move(onShown));
}

} // namespace vorlen
