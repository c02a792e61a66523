/*
 * Fills the prompt's fields before the base class is built, since PromptDialog takes them in its
 * constructor: the title in the current language, the object names, and the current name as
 * starting text.
 */
#include "vorlen_client/folders/rename_folder_dialog.h"

#include "vorlen_client/l10n/vorlen_l10n.h"

namespace vorlen {

namespace {

PromptFields folderNameFields(const QString& currentName)
{
    const VorlenL10n texts = l10n();
    PromptFields fields;
    fields.objectName = QStringLiteral("renameFolderDialog");
    fields.title = texts.renameFolder();
    fields.fieldObjectName = QStringLiteral("folderNameField");
    fields.text = currentName;
    return fields;
}

} // namespace

RenameFolderDialog::RenameFolderDialog(const QString& currentName, QWidget* parent)
    : PromptDialog(folderNameFields(currentName), parent)
{}

} // namespace vorlen
