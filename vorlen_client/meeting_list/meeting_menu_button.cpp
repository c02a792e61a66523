/*
 * Builds the menu of a meeting and carries out what is chosen from it. openMenu() fills a popup
 * whose entries each carry a string value, and choose() turns that value into a host callback,
 * directly or, for "delete" and "rename", after a dialog is accepted. Each callback goes through
 * run(), which marks the meeting's id busy, awaits the host's coroutine and then clears the mark.
 * While an id is busy, openMenu() and choose() refuse that meeting, whereas other meetings stay
 * available. An open dialog does not count as busy; the mark is set only once a call starts.
 */
#include "vorlen_client/meeting_list/meeting_menu_button.h"

#include "vorlen_client/export/export_format.h"
#include "vorlen_client/framework/owned_task.h"
#include "vorlen_client/framework/task_outcome.h"
#include "vorlen_client/l10n/vorlen_l10n.h"
#include "vorlen_client/theme/vorlen_colors.h"
#include "vorlen_client/widgets/dialog_buttons.h"
#include "vorlen_client/widgets/form_column.h"
#include "vorlen_client/widgets/material_icon.h"
#include "vorlen_models/meeting.h"

#include <QCoro/QCoroTask>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace vorlen {

namespace {

constexpr int kDialogWidth = 420;

// A dialog with a title, room for its body, and Cancel plus one confirming button.
struct DialogParts
{
    // Deletes itself when closed, so these pointers must not be used after that.
    QDialog* dialog;
    QVBoxLayout* body;
    QPushButton* confirm;
};

// Returns the dialog built but not shown. The caller fills the body, connects to accepted and then
// opens it; Cancel rejects, so an accepted handler runs only after confirmation.
DialogParts makeDialog(QWidget* parent, const QString& objectName, const QString& title,
                       const QString& confirmText, const QString& confirmName, const char* confirmRole)
{
    const VorlenL10n texts = l10n();
    auto* dialog = new QDialog(parent);
    dialog->setObjectName(objectName);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(title);
    dialog->setMinimumWidth(kDialogWidth);

    auto* column = new QVBoxLayout(dialog);
    column->setContentsMargins(24, 24, 24, 16);
    column->setSpacing(16);
    auto* heading = new QLabel(title);
    setThemeRole(heading, "dialogTitle");
    column->addWidget(heading);
    auto* body = new QVBoxLayout;
    column->addLayout(body);

    const DialogButtons buttons = makeDialogButtons(texts.cancel(), QStringLiteral("meetingDialogCancel"),
                                                    confirmText, confirmName, confirmRole);
    column->addLayout(buttons.row);

    QObject::connect(buttons.dismiss, &QPushButton::clicked, dialog, &QDialog::reject);
    QObject::connect(buttons.confirm, &QPushButton::clicked, dialog, &QDialog::accept);
    return {dialog, body, buttons.confirm};
}

} // namespace

// The labels are translated, the values are not: choose() compares against these exact strings, so
// a value changed here must change there too.
QList<MeetingMenuButton::Item> MeetingMenuButton::items(bool isTrash, const VorlenL10n& texts)
{
    if (isTrash)
        return {{texts.restore(), QStringLiteral("restore")},
                {texts.deletePermanently(), QStringLiteral("delete")}};
    return {{texts.rename(), QStringLiteral("rename")},
            {texts.moveToAllMeetings(), QStringLiteral("inbox")},
            {texts.moveToTrash(), QStringLiteral("trash")}};
}

void MeetingMenuButton::paintGlyph(QPainter& painter, const QRectF& box, const VorlenColors& colors,
                                   bool hovered, bool busy)
{
    // Opacity, pen and brush would otherwise carry over to whatever the caller paints next with
    // the same painter.
    painter.save();
    // Busy wins over hover: the glyph is faded and gets no disc, so it does not look clickable.
    if (busy)
        painter.setOpacity(0.35);
    else if (hovered) {
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(colors.surface());
        painter.drawEllipse(box);
    }
    const qreal icon = 20;
    // Centres the icon in the box: in a box 32 wide starting at x 0 the centre is 16, so the icon
    // spans 6 to 26.
    paintMaterialIcon(painter, QRectF(box.center().x() - icon / 2, box.center().y() - icon / 2, icon, icon),
                      QStringLiteral("more_horiz"), colors.textMuted());
    painter.restore();
}

MeetingMenuButton::MeetingMenuButton(QWidget* dialogParent, QObject* parent)
    : QObject(parent), m_dialogParent(dialogParent)
{}

// Returns null without building anything while the meeting's last choice is still running.
QMenu* MeetingMenuButton::openMenu(const Meeting& meeting, const QPoint& globalPos)
{
    if (isBusy(meeting.id))
        return nullptr;
    auto* menu = new QMenu(m_dialogParent);
    menu->setObjectName(QStringLiteral("meetingMenu"));
    // The menu frees itself once closed, so the returned pointer is good only while it is open.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    for (const Item& item : items(m_isTrash, l10n())) {
        // A host without a move (team management lists no folders) offers none.
        if (item.value == u"inbox" && !m_actions.onMove)
            continue;
        QAction* action = menu->addAction(item.label);
        action->setObjectName(QStringLiteral("meetingMenu_") + item.value);
        action->setData(item.value);
        // The meeting is captured by value because the menu stays open after this method returns,
        // when the caller's reference may no longer hold, for example after a refetch.
        connect(action, &QAction::triggered, this,
                [this, meeting, value = item.value] { choose(meeting, value); });
    }
    if (!m_isTrash && m_actions.onExport)
        addExportMenu(menu, meeting);
    // popup() returns at once, unlike exec(); the choice arrives later through triggered.
    menu->popup(globalPos);
    return menu;
}

void MeetingMenuButton::addExportMenu(QMenu* menu, const Meeting& meeting)
{
    const VorlenL10n texts = l10n();
    menu->addSeparator();
    QMenu* formats = menu->addMenu(texts.exportMeeting());
    formats->setObjectName(QStringLiteral("meetingMenu_export"));
    formats->menuAction()->setObjectName(QStringLiteral("meetingMenu_exportAction"));
    // Only a ready meeting has the transcript and summary an export is for.
    formats->setEnabled(meeting.status == MeetingStatus::ready);
    for (ExportFormat format : allExportFormats()) {
        // choose() cuts the prefix off again, so a key k travels as "export:k" and comes back as
        // k.
        const QString value = QStringLiteral("export:") + exportFormatKey(format);
        QAction* action = formats->addAction(exportFormatLabel(format, texts));
        action->setObjectName(QStringLiteral("meetingMenu_export_") + exportFormatKey(format));
        action->setData(value);
        connect(action, &QAction::triggered, this, [this, meeting, value] { choose(meeting, value); });
    }
    // Sits in the same submenu as the formats, so it too is out of reach until the meeting is
    // ready.
    if (m_actions.onCopyMarkdown) {
        formats->addSeparator();
        QAction* copy = formats->addAction(texts.copyAsMarkdown());
        copy->setObjectName(QStringLiteral("meetingMenu_copyMarkdown"));
        copy->setData(QStringLiteral("copyMarkdown"));
        connect(copy, &QAction::triggered, this,
                [this, meeting] { choose(meeting, QStringLiteral("copyMarkdown")); });
    }
}

void MeetingMenuButton::choose(const Meeting& meeting, const QString& value)
{
    // Checked again although openMenu() did so, because a call for this meeting may have started
    // after the menu was opened.
    if (isBusy(meeting.id))
        return;
    if (value.startsWith(u"export:")) {
        // The prefix "export:" is 7 characters long. A key that matches no format ends here
        // without a call.
        const std::optional<ExportFormat> format = exportFormatFromKey(value.mid(7));
        if (format && m_actions.onExport)
            run(meeting.id,
                [exportTo = m_actions.onExport, meeting, format] { return exportTo(meeting, *format); });
        return;
    }
    if (value == u"copyMarkdown") {
        // The callback is copied into the closure, so replacing the actions while the call runs
        // does not pull it away. The other branches do the same.
        if (m_actions.onCopyMarkdown)
            run(meeting.id, [copy = m_actions.onCopyMarkdown, meeting] { return copy(meeting); });
        return;
    }
    if (value == u"restore") {
        if (m_actions.onRestore)
            run(meeting.id, [restore = m_actions.onRestore, meeting] { return restore(meeting); });
    } else if (value == u"delete") {
        // Only opens the confirmation; nothing is sent to the host until it is accepted.
        askToDelete(meeting);
    } else if (value == u"rename") {
        askForName(meeting);
    } else if (value == u"inbox") {
        // No folder id means the meeting leaves its folder and appears under all meetings alone.
        if (m_actions.onMove)
            run(meeting.id, [move = m_actions.onMove, meeting] { return move(meeting, std::nullopt); });
    } else if (value == u"trash") {
        // Uses the same callback as the confirmed deletion in askToDelete(), but asks nothing
        // first.
        if (m_actions.onDelete)
            run(meeting.id, [remove = m_actions.onDelete, meeting] { return remove(meeting); });
    }
}

void MeetingMenuButton::askToDelete(const Meeting& meeting)
{
    const VorlenL10n texts = l10n();
    const DialogParts parts =
        makeDialog(m_dialogParent, QStringLiteral("deleteMeetingDialog"), texts.deletePermanently(),
                   texts.deleteLabel(), QStringLiteral("deleteMeetingConfirm"), "destructive");
    auto* text = new QLabel(texts.deletePermanentlyConfirm());
    text->setWordWrap(true);
    setThemeRole(text, "dialogContent");
    parts.body->addWidget(text);
    // The callback is looked up on acceptance, not when the dialog opens, so actions set in
    // between are the ones used.
    connect(parts.dialog, &QDialog::accepted, this, [this, meeting] {
        if (m_actions.onDelete)
            run(meeting.id, [remove = m_actions.onDelete, meeting] { return remove(meeting); });
    });
    m_dialog = parts.dialog;
    // open() does not block, so the answer can only come through the accepted handler, which must
    // be connected before this.
    parts.dialog->open();
}

void MeetingMenuButton::askForName(const Meeting& meeting)
{
    const VorlenL10n texts = l10n();
    const DialogParts parts =
        makeDialog(m_dialogParent, QStringLiteral("renameMeetingDialog"), texts.renameMeeting(), texts.save(),
                   QStringLiteral("renameMeetingSave"), "filled");
    auto* field = new QLineEdit(meeting.displayName);
    field->setObjectName(QStringLiteral("renameMeetingField"));
    field->setAccessibleName(texts.renameMeeting());
    // The old name is preselected, so typing replaces it while an arrow key keeps it for editing.
    field->selectAll();
    parts.body->addWidget(field);
    // Lets Return in the field save the name.
    parts.confirm->setDefault(true);
    // The field belongs to the dialog, which still exists while accepted is emitted, so reading it
    // here is valid.
    connect(parts.dialog, &QDialog::accepted, this, [this, meeting, field] {
        // "  Weekly sync " is sent as "Weekly sync". A name of spaces only becomes empty, and the
        // dialog then closes without a rename.
        const QString name = field->text().trimmed();
        if (!name.isEmpty() && m_actions.onRename)
            run(meeting.id, [rename = m_actions.onRename, meeting, name] { return rename(meeting, name); });
    });
    m_dialog = parts.dialog;
    parts.dialog->open();
    field->setFocus();
}

void MeetingMenuButton::run(const QString& meetingId, std::function<QCoro::Task<void>()> call)
{
    // Must come before the call starts: one that finishes without suspending would otherwise clear
    // the mark first and leave the meeting busy for good.
    setBusy(meetingId, true);
    runOwned(this, runAndWait(meetingId, std::move(call)));
}

// Both parameters are taken by value so that they live in the coroutine's frame; references would
// dangle once run() has returned and the call is still suspended.
QCoro::Task<void> MeetingMenuButton::runAndWait(QString meetingId, std::function<QCoro::Task<void>()> call)
{
    // The host reports its own failures; the menu only stops waiting.
    co_await whileAlive(this, succeeded(callHeld(std::move(call))));
    // Pairs with the mark set in run(). Without it the meeting would accept no further choice.
    setBusy(meetingId, false);
}

// Ids form a set, so marking one twice still takes a single removal to clear.
void MeetingMenuButton::setBusy(const QString& meetingId, bool busy)
{
    if (busy)
        m_busy.insert(meetingId);
    else
        m_busy.remove(meetingId);
    // Sent after the set has changed, so a listener that repaints the row at once finds the new
    // state.
    emit busyChanged(meetingId);
}

} // namespace vorlen
