/*
 * Builds a card for each recording the uploader still lists, with its name, its state and buttons
 * to upload or delete it. The uploader owns the data and the panel keeps no copy: the changed
 * signal, like a change of language, leads to showTakes, which throws the rows away and builds
 * them again from entries(). Buttons act on the uploader by take id, so the panel shows a result
 * only once that signal comes. Deleting first goes through a question, whose acceptance calls
 * remove.
 */
#include "vorlen_client/screens/home/pending_takes_panel.h"

#include "vorlen_client/l10n/vorlen_l10n.h"
#include "vorlen_client/screens/record/take_uploader.h"
#include "vorlen_client/widgets/dialog_buttons.h"
#include "vorlen_client/widgets/form_column.h"
#include "vorlen_client/widgets/language_change.h"

#include <QDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace vorlen {

namespace {

constexpr int kDialogWidth = 420;

// For id "a1" and what "row" this gives "take-a1-row". Both values go in by one arg call, so a
// "%2" inside an id would stay as it is.
QString rowName(const QString& takeId, const char* what)
{
    return QStringLiteral("take-%1-%2").arg(takeId, QLatin1String(what));
}

} // namespace

PendingTakesPanel::PendingTakesPanel(TakeUploader& uploader, QWidget* parent)
    : QWidget(parent), m_uploader(uploader), m_title(new QLabel), m_rows(new QVBoxLayout)
{
    setObjectName(QStringLiteral("pendingTakes"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 12);
    column->setSpacing(8);
    setThemeRole(m_title, "fieldLabel");
    column->addWidget(m_title);
    m_rows->setContentsMargins(0, 0, 0, 0);
    m_rows->setSpacing(6);
    column->addLayout(m_rows);
    connect(&uploader, &TakeUploader::changed, this, &PendingTakesPanel::showTakes);
    showTakes();
    // Row texts are set only when a row is built, so a new language needs the full rebuild.
    relabelOnLanguageChange(this, [this] { showTakes(); });
}

QString PendingTakesPanel::statusText(const TakeUploader& uploader, const QString& takeId)
{
    const VorlenL10n texts = l10n();
    const std::optional<TakeUploader::Entry> entry = uploader.entry(takeId);
    // An id the uploader does not know, such as a take that has just gone, gives an empty text.
    if (!entry)
        return {};
    // Asked before the state, so that a refused or interrupted take being sent again reads as
    // uploading.
    if (entry->uploading)
        return texts.uploadingTake();
    switch (entry->stored.take.state) {
    case LocalTakeState::interrupted:
        return texts.recordingInterrupted();
    case LocalTakeState::rejected:
        return texts.takeRefused() + entry->stored.take.rejection.value_or(QString());
    default:
        return texts.waitingToUpload();
    }
}

void PendingTakesPanel::showTakes()
{
    const VorlenL10n texts = l10n();
    // A handful of rows that change only when a take does: drawn afresh.
    // Later, not now: a row's own button may be what changed the takes.
    while (QLayoutItem* item = m_rows->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            // Out of the layout, the old row is still a child of the panel and would stay in view
            // until its deferred deletion.
            widget->hide();
            widget->deleteLater();
        }
        // takeAt hands the item over to the caller; deleting it leaves the row widget alone.
        delete item;
    }
    const QList<TakeUploader::Entry>& entries = m_uploader.entries();
    setVisible(!entries.isEmpty());
    m_title->setText(texts.takesOnThisComputer());
    for (const TakeUploader::Entry& entry : entries) {
        // Copied, because the click handlers below run later, when the uploader's list may have
        // changed.
        const QString id = entry.stored.take.id;
        // A frame, so that it is drawn as a card like the meetings below it.
        auto* row = new QFrame;
        row->setObjectName(rowName(id, "row"));
        setThemeRole(row, "card");
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(12, 8, 12, 8);
        auto* name = new QLabel(entry.stored.take.name);
        name->setObjectName(QStringLiteral("takeName"));
        setThemeRole(name, "text");
        auto* status = new QLabel(statusText(m_uploader, id));
        status->setObjectName(QStringLiteral("takeStatus"));
        status->setWordWrap(true);
        setThemeRole(status, entry.stored.take.state == LocalTakeState::rejected ? "error" : "muted");
        auto* lines = new QVBoxLayout;
        lines->addWidget(name);
        lines->addWidget(status);
        line->addLayout(lines, 1);
        const bool interrupted = entry.stored.take.state == LocalTakeState::interrupted;
        auto* upload = new QPushButton(interrupted ? texts.uploadWhatWasSaved() : texts.uploadNow());
        upload->setObjectName(QStringLiteral("uploadTakeButton"));
        // Both buttons are off during an upload, so from here it can neither be started twice nor
        // lose its files; the next rebuild sets them anew.
        upload->setEnabled(!entry.uploading);
        auto* remove = new QPushButton(texts.deleteTake());
        remove->setObjectName(QStringLiteral("deleteTakeButton"));
        remove->setEnabled(!entry.uploading);
        // Screen readers hear which recording a button acts on.
        upload->setAccessibleName(upload->text() + QStringLiteral(": ") + entry.stored.take.name);
        remove->setAccessibleName(remove->text() + QStringLiteral(": ") + entry.stored.take.name);
        line->addWidget(upload);
        line->addWidget(remove);
        connect(upload, &QPushButton::clicked, this, [this, id] { m_uploader.uploadNow(id); });
        connect(remove, &QPushButton::clicked, this, [this, id] { askToDelete(id); });
        m_rows->addWidget(row);
    }
}

void PendingTakesPanel::askToDelete(const QString& takeId)
{
    // One question at a time: a click on another row's button while it is open does nothing.
    if (m_deleteDialog)
        return;
    const VorlenL10n texts = l10n();
    auto* dialog = new QDialog(this);
    // Deleted on closing, whatever the answer, which empties the QPointer m_deleteDialog and so
    // lets the next question open.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setObjectName(QStringLiteral("deleteTakeDialog"));
    dialog->setWindowTitle(texts.deleteTakeTitle());
    dialog->setMinimumWidth(kDialogWidth);
    auto* column = new QVBoxLayout(dialog);
    column->setContentsMargins(24, 24, 24, 16);
    column->setSpacing(16);
    auto* title = new QLabel(texts.deleteTakeTitle());
    setThemeRole(title, "dialogTitle");
    auto* body = new QLabel(texts.deleteTakeBody());
    body->setWordWrap(true);
    setThemeRole(body, "dialogContent");
    column->addWidget(title);
    column->addWidget(body);
    const DialogButtons buttons =
        makeDialogButtons(texts.keepTake(), QStringLiteral("keepTakeButton"), texts.deleteTake(),
                          QStringLiteral("confirmDeleteTakeButton"), "destructive");
    column->addLayout(buttons.row);
    connect(buttons.dismiss, &QPushButton::clicked, dialog, &QDialog::reject);
    connect(buttons.confirm, &QPushButton::clicked, dialog, &QDialog::accept);
    // The files go only once the person has said so.
    connect(dialog, &QDialog::accepted, this, [this, takeId] { m_uploader.remove(takeId); });
    m_deleteDialog = dialog;
    // open() returns at once; the answer arrives through the accepted signal.
    dialog->open();
}

} // namespace vorlen
