/*
 * Shows meetings as a list or a grid in one view, or a centred text when there are none. setData()
 * applies the view mode, hands the meetings to the model through replaceMeetings() and then picks
 * the page. The view reports clicks as row numbers, which are checked against the model before the
 * meeting goes to the host's actions or to the menu. Both card delegates share the model and the
 * view, and applyViewMode() decides which one paints.
 */
#include "vorlen_client/meeting_list/meeting_list.h"

#include "vorlen_client/l10n/vorlen_l10n.h"
#include "vorlen_client/meeting_list/meeting_grid_card.h"
#include "vorlen_client/meeting_list/meeting_list_card.h"
#include "vorlen_client/meeting_list/meeting_list_model.h"
#include "vorlen_client/meeting_list/meeting_list_view.h"
#include "vorlen_client/meeting_list/meeting_menu_button.h"
#include "vorlen_client/widgets/form_column.h"
#include "vorlen_client/widgets/language_change.h"

#include <QCoro/QCoroTask>
#include <QLabel>
#include <QMenu>
#include <QScrollBar>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <algorithm>

namespace vorlen {

MeetingList::MeetingList(MeetingListActions actions, QWidget* parent)
    : QWidget(parent), m_actions(std::move(actions)), m_model(new MeetingListModel(this)),
      m_pages(new QStackedWidget(this)), m_empty(new QLabel), m_view(new MeetingListView),
      m_listCard(new MeetingListCard(m_model, m_view, this)),
      m_gridCard(new MeetingGridCard(m_model, m_view, this)), m_menu(new MeetingMenuButton(this, this))
{
    setObjectName(QStringLiteral("meetingList"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_pages);

    m_empty->setObjectName(QStringLiteral("meetingListEmpty"));
    m_empty->setAlignment(Qt::AlignCenter);
    m_empty->setWordWrap(true);
    QFont body = m_empty->font();
    body.setPixelSize(14);
    m_empty->setFont(body);
    setThemeRole(m_empty, "muted");
    m_pages->addWidget(m_empty);

    m_view->setObjectName(QStringLiteral("meetingListView"));
    m_view->setModel(m_model);
    m_pages->addWidget(m_view);

    m_menu->setActions(m_actions);
    m_listCard->setBusyCheck([menu = m_menu](const QString& meetingId) { return menu->isBusy(meetingId); });
    connect(m_view, &MeetingListView::openRequested, this, &MeetingList::open);
    connect(m_view, &MeetingListView::menuRequested, this, &MeetingList::showMenu);
    // Whether a meeting is busy is known to the menu, not the model, so the repaint is asked for
    // here.
    connect(m_menu, &MeetingMenuButton::busyChanged, m_view->viewport(), qOverload<>(&QWidget::update));

    // setData() applies the mode only when it changes, so the initial one is set here.
    applyViewMode();
    relabelOnLanguageChange(this, [this] {
        updateEmptyText();
        m_view->setAccessibleName(l10n().meetings());
        // Cards are measured and painted with the texts of the moment.
        m_listCard->forgetMeasurements();
        m_view->doItemsLayout();
        m_view->viewport()->update();
    });
}

MeetingList::~MeetingList() = default;

void MeetingList::setActions(MeetingListActions actions)
{
    m_actions = std::move(actions);
    m_menu->setActions(m_actions);
}

// The mode goes first, so that replaceMeetings() measures its anchor in the new layout; the page
// is chosen last, from the meetings stored just before.
void MeetingList::setData(const MeetingListData& data)
{
    const bool viewModeChanged = data.viewMode != m_data.viewMode;
    m_data.viewMode = data.viewMode;
    m_data.isTrash = data.isTrash;
    m_menu->setTrash(data.isTrash);
    if (viewModeChanged)
        applyViewMode();
    replaceMeetings(data);
    m_data.meetings = data.meetings;
    m_data.folders = data.folders;
    m_data.showFolderName = data.showFolderName;
    updateEmptyText();
}

void MeetingList::replaceMeetings(const MeetingListData& data)
{
    QScrollBar* scroll = m_view->verticalScrollBar();
    // The same meetings in place, or a view already at the top, need no scroll correction.
    if (MeetingListModel::sameIds(m_model->meetings(), data.meetings) || scroll->value() == 0) {
        m_model->setContent(data.meetings, data.folders, data.showFolderName);
        return;
    }
    // Another list while scrolled down: keep the meeting at the top where it was, if it stays.
    const QModelIndex top = m_view->indexAt(QPoint(4, 4));
    const QString anchorId = top.isValid() ? m_model->meetingAt(top.row()).id : QString();
    const int anchorTop = top.isValid() ? m_view->visualRect(top).top() : 0;
    m_model->setContent(data.meetings, data.folders, data.showFolderName);
    const int row = anchorId.isEmpty() ? -1 : m_model->rowOf(anchorId);
    // No item was at that point, or its meeting is gone: start from the top.
    if (row < 0) {
        scroll->setValue(0);
        return;
    }
    // Laid out now, so that the rectangle read next belongs to the new list.
    m_view->doItemsLayout();
    // Both tops are in viewport pixels. With the bar at 500 and a card that was at -30 and is now
    // at 170, the new value is 500 + 170 + 30 = 700, which puts the card back at -30.
    scroll->setValue(scroll->value() + m_view->visualRect(m_model->index(row)).top() - anchorTop);
}

void MeetingList::scrollToTop()
{
    m_view->verticalScrollBar()->setValue(0);
}

// One view serves both modes, so each call sets everything that differs, including the menu button
// area, which the grid has to clear.
void MeetingList::applyViewMode()
{
    const bool grid = m_data.viewMode == MeetingsViewMode::grid;
    m_view->setItemDelegate(grid ? static_cast<QAbstractItemDelegate*>(m_gridCard) : m_listCard);
    m_view->setFlow(grid ? QListView::LeftToRight : QListView::TopToBottom);
    m_view->setWrapping(grid);
    if (grid) {
        // The width is read at each call, so the tiles follow a resized view.
        m_view->setCardRect([this](const QRect& item, int row) {
            return MeetingGridCard::tileRect(item, row, m_view->viewport()->width()).toAlignedRect();
        });
        m_view->setMenuButtonRect({});
    } else {
        // The gap below a card is part of its item but not of the card.
        m_view->setCardRect(
            [](const QRect& item, int) { return item.adjusted(0, 0, 0, -int(MeetingListCard::rowGap)); });
        m_view->setMenuButtonRect(
            [](const QRect& item, int) { return MeetingListCard::menuButtonRect(item); });
    }
}

// Chooses the page as well as the text, so m_data must hold the current meetings and trash flag
// before the call.
void MeetingList::updateEmptyText()
{
    const VorlenL10n texts = l10n();
    m_empty->setText(m_data.isTrash ? texts.trashEmpty()
                                    : texts.noMeetingsYet() + QLatin1Char('\n') + texts.startMeetingBelow());
    m_pages->setCurrentWidget(m_data.meetings.isEmpty() ? static_cast<QWidget*>(m_empty) : m_view);
}

void MeetingList::open(int row)
{
    if (row < 0 || row >= m_model->rowCount() || !m_actions.onOpen)
        return;
    // Copies: the host may replace the list, or remove it, while it handles the choice.
    const Meeting meeting = m_model->meetingAt(row);
    const auto onOpen = m_actions.onOpen;
    onOpen(meeting);
}

void MeetingList::showMenu(int row, const QPoint& globalPos)
{
    if (row < 0 || row >= m_model->rowCount() || m_data.viewMode != MeetingsViewMode::list)
        return;
    m_menu->openMenu(m_model->meetingAt(row), globalPos);
}

// Opens the menu without a click, at the bottom left of the row's menu button; null for a row
// outside the model or in grid mode.
QMenu* MeetingList::openMenu(int row)
{
    if (row < 0 || row >= m_model->rowCount() || m_data.viewMode != MeetingsViewMode::list)
        return nullptr;
    const QRect glyph = m_view->menuButtonRect(row);
    return m_menu->openMenu(m_model->meetingAt(row), m_view->viewport()->mapToGlobal(glyph.bottomLeft()));
}

// Passes a choice to the menu by its value, without opening it; unlike showMenu(), it does not
// depend on the view mode.
void MeetingList::runMenuAction(int row, const QString& value)
{
    if (row < 0 || row >= m_model->rowCount())
        return;
    m_menu->choose(m_model->meetingAt(row), value);
}

QDialog* MeetingList::openDialog() const
{
    return m_menu->openDialog();
}

} // namespace vorlen
