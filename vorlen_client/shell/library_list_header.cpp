/*
 * Builds the fixed-height header from a row that holds a stretching column of two labels and,
 * after it, the two mode controls. The labels start without text and show nothing until setTexts
 * has run. The controls get their first modes at construction, and setModes brings both in line
 * with a state that changed elsewhere. Choices leave through the two callbacks, which are moved
 * into the controls and not kept here.
 */
#include "vorlen_client/shell/library_list_header.h"

#include "vorlen_client/l10n/vorlen_l10n.h"
#include "vorlen_client/shell/desktop_pill_sort_button.h"
#include "vorlen_client/shell/desktop_view_mode_toggle.h"
#include "vorlen_client/theme/vorlen_text_theme.h"
#include "vorlen_client/widgets/form_column.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace vorlen {

LibraryListHeader::LibraryListHeader(const Names& names, int sideMargin, SortMode sortMode,
                                     MeetingsViewMode viewMode, SortAction onSort, ViewAction onView,
                                     QWidget* parent)
    : QWidget(parent), m_title(new QLabel), m_count(new QLabel)
{
    setObjectName(QString::fromLatin1(names.header));
    setFixedHeight(headerHeight);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(sideMargin, 0, sideMargin, 0);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(2);
    m_title->setObjectName(QString::fromLatin1(names.title));
    m_title->setFont(VorlenTextTheme::pageTitle({}).font());
    m_count->setObjectName(QString::fromLatin1(names.count));
    m_count->setFont(VorlenTextTheme::caption({}).font());
    setThemeRole(m_count, "muted");
    // Equal stretches above and below keep the two labels together and centred in the height.
    titles->addStretch();
    titles->addWidget(m_title);
    titles->addWidget(m_count);
    titles->addStretch();
    // Factor 1 gives the titles all spare width, which pushes the controls to the right edge.
    // Joining the row also makes this widget the parent of both labels.
    row->addLayout(titles, 1);
    m_sortButton = new DesktopPillSortButton(sortMode, l10n(), std::move(onSort));
    m_viewToggle = new DesktopViewModeToggle(viewMode, std::move(onView));
    row->addWidget(m_sortButton, 0, Qt::AlignVCenter);
    row->addSpacing(8);
    row->addWidget(m_viewToggle, 0, Qt::AlignVCenter);
}

void LibraryListHeader::setTexts(const QString& title, const QString& count)
{
    m_title->setText(title);
    m_count->setText(count);
}

void LibraryListHeader::setModes(SortMode sortMode, MeetingsViewMode viewMode)
{
    m_sortButton->setCurrentMode(sortMode);
    m_viewToggle->setMode(viewMode);
}

} // namespace vorlen
