/*
 * Builds the rename dialog and turns each way of leaving it into a single answer. Save and reject
 * both close the dialog first and then go through answer(), while the destructor covers a dialog
 * that is destroyed before either ran. The m_answered flag, shared by all of these, keeps a second
 * answer from going out.
 */
#include "vorlen_client/folders/rename_folder_dialog.h"

#include "vorlen_client/l10n/vorlen_l10n.h"
#include "vorlen_client/widgets/dialog_buttons.h"
#include "vorlen_client/widgets/form_column.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace vorlen {

RenameFolderDialog::RenameFolderDialog(const QString& currentName, QWidget* parent) : QDialog(parent)
{
    const VorlenL10n texts = l10n();
    setObjectName(QStringLiteral("renameFolderDialog"));
    setWindowTitle(texts.renameFolder());
    setMinimumWidth(360);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 24, 24, 20);
    column->setSpacing(16);

    auto* title = new QLabel(texts.renameFolder());
    setThemeRole(title, "dialogTitle");
    column->addWidget(title);

    m_name = new QLineEdit(currentName);
    m_name->setObjectName(QStringLiteral("folderNameField"));
    m_name->setAccessibleName(texts.renameFolder());
    m_name->selectAll();
    column->addWidget(m_name);

    const DialogButtons buttons = makeDialogButtons(texts.cancel(), QStringLiteral("cancelButton"),
                                                    texts.save(), QStringLiteral("saveButton"));
    m_cancel = buttons.dismiss;
    m_save = buttons.confirm;
    // Lets Enter in the name field trigger Save.
    m_save->setDefault(true);
    column->addLayout(buttons.row);

    connect(m_cancel, &QPushButton::clicked, this, &RenameFolderDialog::reject);
    connect(m_save, &QPushButton::clicked, this, &RenameFolderDialog::save);
    m_name->setFocus();
}

RenameFolderDialog::~RenameFolderDialog()
{
    // Emitted here, while this class's members still exist, so that a receiver waiting for an
    // answer gets one.
    if (!m_answered) {
        m_answered = true;
        emit answered(std::nullopt);
    }
}

void RenameFolderDialog::reject()
{
    // The base call closes the dialog and must come first, because nothing may touch the dialog
    // after answer().
    QDialog::reject();
    answer(std::nullopt);
}

void RenameFolderDialog::save()
{
    QDialog::accept();
    // Text of only spaces arrives as an empty string, which differs from the nullopt of a cancel.
    answer(m_name->text().trimmed());
}

// Emitted last: the receiver may delete this dialog.
void RenameFolderDialog::answer(const std::optional<QString>& name)
{
    if (m_answered)
        return;
    // Set before emitting, so that a receiver that deletes the dialog does not get a second answer
    // from the destructor.
    m_answered = true;
    emit answered(name);
}

} // namespace vorlen
