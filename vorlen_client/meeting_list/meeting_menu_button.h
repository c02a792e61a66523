#pragma once

#include "vorlen_client/meeting_list/meeting_list_actions.h"

#include <QDialog>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>

class QMenu;
class QPainter;
class QPoint;
class QRectF;
class QWidget;

namespace vorlen {

class VorlenColors;
class VorlenL10n;

// The "more" glyph of a list row and what it does: a menu of actions on the meeting, the
// confirmation and rename dialogs, and the host's callbacks. Menus and dialogs open without a
// nested event loop and finish through their signals.
class MeetingMenuButton : public QObject
{
    Q_OBJECT

public:
    struct Item
    {
        QString label;
        QString value; // "restore", "delete", "rename", "inbox", "trash"
    };

    static QList<Item> items(bool isTrash, const VorlenL10n& texts);
    // A busy glyph is faded: its menu waits for the last choice to finish.
    static void paintGlyph(QPainter& painter, const QRectF& box, const VorlenColors& colors, bool hovered,
                           bool busy);

    // Menus and dialogs are children of dialogParent.
    MeetingMenuButton(QWidget* dialogParent, QObject* parent = nullptr);

    void setActions(MeetingListActions actions) { m_actions = std::move(actions); }
    void setTrash(bool isTrash) { m_isTrash = isTrash; }
    // True while a callback chosen from the meeting's menu runs; its menu does not open meanwhile.
    bool isBusy(const QString& meetingId) const { return m_busy.contains(meetingId); }

    // Shows the menu for the meeting at the point; null while the meeting is busy.
    QMenu* openMenu(const Meeting& meeting, const QPoint& globalPos);
    // What choosing an item does; "export:<format key>" and "copyMarkdown" too. The dialogs it opens are
    // returned by openDialog().
    void choose(const Meeting& meeting, const QString& value);
    QDialog* openDialog() const { return m_dialog; }

signals:
    void busyChanged(const QString& meetingId);

private:
    void addExportMenu(QMenu* menu, const Meeting& meeting);
    void askToDelete(const Meeting& meeting);
    void askForName(const Meeting& meeting);
    void run(const QString& meetingId, std::function<QCoro::Task<void>()> call);
    QCoro::Task<void> runAndWait(QString meetingId, std::function<QCoro::Task<void>()> call);
    void setBusy(const QString& meetingId, bool busy);

    QWidget* m_dialogParent;
    MeetingListActions m_actions;
    bool m_isTrash = false;
    QSet<QString> m_busy;
    QPointer<QDialog> m_dialog;
};

} // namespace vorlen
