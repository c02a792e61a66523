#pragma once

#include <QAccessibleWidget>
#include <QHash>
#include <QMetaObject>
#include <QPointer>

class QAbstractItemModel;

namespace vorlen {

class MeetingListView;

// What assistive technology learns of a meeting list: a list whose items are the meetings. An
// item's default action opens its meeting (as Return and a click do) and its second one shows its
// menu; an item is focused only while the list has the keyboard focus, so a screen reader does not
// go on hearing a meeting after Tab has left the list.
class MeetingListAccessible : public QAccessibleWidget
{
public:
    explicit MeetingListAccessible(MeetingListView* view);
    ~MeetingListAccessible() override;

    int childCount() const override;
    QAccessibleInterface* child(int index) const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
    QAccessibleInterface* childAt(int x, int y) const override;
    QAccessibleInterface* focusChild() const override;

    MeetingListView* view() const;

    // Makes every MeetingListView speak through this interface; once per process is enough.
    static void install();

private:
    void watchModel() const;
    void forgetItems() const;

    mutable QPointer<QAbstractItemModel> m_model;
    mutable QList<QMetaObject::Connection> m_modelConnections;
    mutable QHash<int, QAccessible::Id> m_items;
};

} // namespace vorlen
