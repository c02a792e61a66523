/*
 * Presents a meeting list to assistive technology as a list with one item per row, built only when
 * something asks for it. Items hold no meeting data: they keep a row number and read the view and
 * its model on every call, so an in-place update needs no new items. The list caches items by row
 * and drops them all when rows are added, removed, moved or reset. Queries that reach child()
 * first go through childCount(), which calls watchModel() to attach to the view's current model,
 * so a cached item never belongs to an earlier one.
 */
#include "vorlen_client/meeting_list/meeting_list_accessible.h"

#include "vorlen_client/meeting_list/meeting_list_view.h"

#include <QAbstractItemModel>
#include <QAccessibleActionInterface>

namespace vorlen {

namespace {

// One meeting of the list, by its row.
class MeetingItemAccessible : public QAccessibleInterface, public QAccessibleActionInterface
{
public:
    MeetingItemAccessible(const MeetingListAccessible* list, int row) : m_list(list), m_row(row) {}

    // The view can be gone or the model can have shrunk while a client still holds the item, so
    // the methods that read the row check this first. With 3 rows, row 2 is valid and row 3 is
    // not.
    bool isValid() const override
    {
        MeetingListView* view = m_list->view();
        return view && view->model() && m_row < view->model()->rowCount();
    }
    // A row is painted by the view and has no QObject of its own, so the window is taken from the
    // list.
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return m_list->window(); }
    QAccessibleInterface* parent() const override { return const_cast<MeetingListAccessible*>(m_list); }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessible::Role role() const override { return QAccessible::ListItem; }

    QString text(QAccessible::Text t) const override
    {
        if (!isValid())
            return {};
        const QModelIndex index = m_list->view()->model()->index(m_row, 0);
        switch (t) {
        case QAccessible::Name:
            return index.data(Qt::AccessibleTextRole).toString();
        case QAccessible::Description:
            return index.data(Qt::AccessibleDescriptionRole).toString();
        default:
            return {};
        }
    }
    void setText(QAccessible::Text, const QString&) override {}

    QRect rect() const override
    {
        if (!isValid())
            return {};
        MeetingListView* view = m_list->view();
        const QRect item = view->visualRect(view->model()->index(m_row, 0));
        // visualRect() is in viewport coordinates while accessibility clients expect screen ones.
        // Only the corner needs mapping, since the size stays the same.
        return QRect(view->viewport()->mapToGlobal(item.topLeft()), item.size());
    }

    QAccessible::State state() const override
    {
        QAccessible::State state;
        if (!isValid()) {
            state.invalid = true;
            return state;
        }
        MeetingListView* view = m_list->view();
        state.focusable = true;
        // The current row survives a loss of focus, so both conditions are needed.
        state.focused = view->hasFocus() && view->currentIndex().row() == m_row;
        const QRect item = view->visualRect(view->model()->index(m_row, 0));
        state.invisible = !view->isVisible();
        // A row scrolled out of the viewport is still a valid child; it is only marked as
        // offscreen.
        state.offscreen = !view->viewport()->rect().intersects(item);
        return state;
    }

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        // The cast must come before the conversion to void*: the action interface is a second base
        // class, so its address differs from that of the object.
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this)
                                                    : nullptr;
    }

    QStringList actionNames() const override
    {
        if (!isValid())
            return {};
        // Press comes first because clients take the first action as the default one.
        QStringList names{pressAction()};
        if (m_list->view()->hasMenus())
            names << showMenuAction();
        return names;
    }
    void doAction(const QString& name) override
    {
        if (!isValid())
            return;
        MeetingListView* view = m_list->view();
        // Emits the signal that a click on the card emits, so the host handles both alike.
        if (name == pressAction())
            emit view->openRequested(m_row);
        else if (name == showMenuAction() && view->hasMenus())
            view->requestMenu(m_row);
    }
    // These keys must match what MeetingListView::keyPressEvent() accepts.
    QStringList keyBindingsForAction(const QString& name) const override
    {
        if (name == pressAction())
            return {QStringLiteral("Return")};
        if (name == showMenuAction())
            return {QStringLiteral("Menu")};
        return {};
    }

private:
    const MeetingListAccessible* m_list;
    int m_row;
};

// Qt offers every object that needs an interface to the installed factories; null leaves the
// object to the others.
QAccessibleInterface* meetingListFactory(const QString&, QObject* object)
{
    if (auto* view = qobject_cast<MeetingListView*>(object))
        return new MeetingListAccessible(view);
    return nullptr;
}

} // namespace

MeetingListAccessible::MeetingListAccessible(MeetingListView* view)
    : QAccessibleWidget(view, QAccessible::List)
{}

MeetingListAccessible::~MeetingListAccessible()
{
    // The lambdas capture this, but their context object is the view, which can outlive this
    // interface. Left connected, a later model change would call into freed memory.
    for (const QMetaObject::Connection& connection : std::as_const(m_modelConnections))
        QObject::disconnect(connection);
    forgetItems();
}

MeetingListView* MeetingListAccessible::view() const
{
    return static_cast<MeetingListView*>(widget());
}

// Does nothing while the model is unchanged, so it is cheap enough to run on every childCount().
void MeetingListAccessible::watchModel() const
{
    QAbstractItemModel* model = view()->model();
    if (model == m_model)
        return;
    for (const QMetaObject::Connection& connection : std::as_const(m_modelConnections))
        QObject::disconnect(connection);
    m_modelConnections.clear();
    forgetItems();
    m_model = model;
    if (!model)
        return;
    // Items are by row: any change of the rows makes new ones.
    const auto forget = [this] { forgetItems(); };
    // This class is not a QObject, so the view serves as context and the connections end with it.
    // dataChanged is left out because items read their texts afresh.
    m_modelConnections << QObject::connect(model, &QAbstractItemModel::modelReset, view(), forget)
                       << QObject::connect(model, &QAbstractItemModel::rowsInserted, view(), forget)
                       << QObject::connect(model, &QAbstractItemModel::rowsRemoved, view(), forget)
                       << QObject::connect(model, &QAbstractItemModel::rowsMoved, view(), forget)
                       << QObject::connect(model, &QAbstractItemModel::layoutChanged, view(), forget);
}

void MeetingListAccessible::forgetItems() const
{
    // The cache is emptied before the interfaces are deleted, so a lookup made during deletion
    // cannot find an id that is about to go.
    const QHash<int, QAccessible::Id> items = std::exchange(m_items, {});
    for (const QAccessible::Id id : items)
        QAccessible::deleteAccessibleInterface(id);
}

int MeetingListAccessible::childCount() const
{
    watchModel();
    return m_model ? m_model->rowCount() : 0;
}

QAccessibleInterface* MeetingListAccessible::child(int index) const
{
    // childCount() also refreshes the watched model, so this check has to come before the cache
    // lookup.
    if (index < 0 || index >= childCount())
        return nullptr;
    if (const auto found = m_items.constFind(index); found != m_items.cend())
        return QAccessible::accessibleInterface(*found);
    auto* item = new MeetingItemAccessible(this, index);
    // Registering hands the item to Qt's accessibility cache, where it lives until forgetItems()
    // deletes it by id. Later calls for this row return the same object.
    m_items.insert(index, QAccessible::registerAccessibleInterface(item));
    return item;
}

int MeetingListAccessible::indexOfChild(const QAccessibleInterface* child) const
{
    const QAccessible::Id id = QAccessible::uniqueId(const_cast<QAccessibleInterface*>(child));
    // Searches the cached values for the id; an item that was forgotten or belongs elsewhere gives
    // -1.
    return m_items.key(id, -1);
}

QAccessibleInterface* MeetingListAccessible::childAt(int x, int y) const
{
    // The point arrives in screen coordinates. The gap below a card is part of its row, so it
    // counts as that meeting.
    const QModelIndex index = view()->indexAt(view()->viewport()->mapFromGlobal(QPoint(x, y)));
    return index.isValid() ? child(index.row()) : nullptr;
}

QAccessibleInterface* MeetingListAccessible::focusChild() const
{
    const QModelIndex current = view()->currentIndex();
    if (!view()->hasFocus() || !current.isValid())
        return nullptr;
    return child(current.row());
}

void MeetingListAccessible::install()
{
    // Each MeetingListView constructor calls this; the static initializer runs once, so the
    // factory is not installed again for every view.
    static const bool installed = [] {
        QAccessible::installFactory(&meetingListFactory);
        return true;
    }();
    Q_UNUSED(installed);
}

} // namespace vorlen
