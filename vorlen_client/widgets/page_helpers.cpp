#include "vorlen_client/widgets/page_helpers.h"

#include "vorlen_client/widgets/form_column.h"

#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

namespace vorlen {

QWidget* centredPage(QWidget* child)
{
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    layout->addStretch();
    layout->addWidget(child, 0, Qt::AlignHCenter);
    layout->addStretch();
    return page;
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
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setWidget(content);
    return area;
}

} // namespace vorlen
