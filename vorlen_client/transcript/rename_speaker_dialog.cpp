/*
 * Shows a one-field dialog and wraps it in a coroutine that opens it, waits for it to finish and
 * filters the answer. The dialog stores its answer only on the save path, so every other way of
 * closing leaves it empty. The coroutine also disposes of the dialog, unless the parent has
 * already destroyed it.
 */
#include "vorlen_client/transcript/rename_speaker_dialog.h"

#include "vorlen_client/l10n/vorlen_l10n.h"
#include "vorlen_client/widgets/dialog_buttons.h"
#include "vorlen_client/widgets/dialog_finished.h"
#include "vorlen_client/widgets/form_column.h"

#include <QCoroTask>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace vorlen {

RenameSpeakerDialog::RenameSpeakerDialog(const QString& currentName, QWidget* parent) : QDialog(parent)
{
    const VorlenL10n texts = l10n();
    setObjectName(QStringLiteral("renameSpeakerDialog"));
    setWindowTitle(texts.renameSpeaker());
    setMinimumWidth(360);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 24, 24, 20);
    column->setSpacing(12);

    auto* title = new QLabel(texts.renameSpeaker());
    setThemeRole(title, "dialogTitle");
    column->addWidget(title);
    column->addSpacing(4);

    m_name = addLabelledInput(column, texts.displayName(), QStringLiteral("speakerNameField"));
    m_name->setText(currentName);
    // Selected after the text is set, so that typing replaces the old name at once.
    m_name->selectAll();
    column->addSpacing(4);

    const DialogButtons buttons = makeDialogButtons(texts.cancel(), QStringLiteral("cancelButton"),
                                                    texts.save(), QStringLiteral("saveButton"));
    m_cancel = buttons.dismiss;
    m_save = buttons.confirm;
    // Return in the field presses it.
    m_save->setDefault(true);
    column->addLayout(buttons.row);

    connect(m_cancel, &QPushButton::clicked, this, &RenameSpeakerDialog::reject);
    connect(m_save, &QPushButton::clicked, this, &RenameSpeakerDialog::save);
    m_name->setFocus();
}

RenameSpeakerDialog::~RenameSpeakerDialog() = default;

void RenameSpeakerDialog::save()
{
    // Stored before accept(), which emits finished(): whoever reacts to that signal must already
    // find the answer.
    m_answer = m_name->text().trimmed();
    accept();
}

QCoro::Task<std::optional<QString>> askSpeakerName(QWidget* parent, QString currentName)
{
    // The parent may be destroyed during the wait and take the dialog with it; the QPointer then
    // turns null. currentName is taken by value so that it outlives the suspension.
    QPointer<RenameSpeakerDialog> dialog = new RenameSpeakerDialog(currentName, parent);
    // open() returns at once, unlike exec(), so no nested event loop runs.
    dialog->open();
    const std::optional<int> result = co_await dialogFinished(dialog);
    std::optional<QString> name;
    if (dialog) {
        if (result == QDialog::Accepted)
            name = dialog->answer();
        dialog->deleteLater();
    }
    // The comparison is exact and case-sensitive: "anna" to "Anna" counts as a new name.
    if (!name || name->isEmpty() || *name == currentName)
        co_return std::nullopt;
    co_return name;
}

} // namespace vorlen
