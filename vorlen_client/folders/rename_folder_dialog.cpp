#include "vorlen_client/folders/rename_folder_dialog.h"

#include "vorlen_client/l10n/vorlen_l10n.h"

namespace vorlen {

namespace {

PromptSpec folderNameSpec(const QString& currentName)
{
    const VorlenL10n texts = l10n();
    PromptSpec spec;
    spec.objectName = QStringLiteral("renameFolderDialog");
    spec.title = texts.renameFolder();
    spec.fieldObjectName = QStringLiteral("folderNameField");
    spec.text = currentName;
    return spec;
}

} // namespace

RenameFolderDialog::RenameFolderDialog(const QString& currentName, QWidget* parent)
    : PromptDialog(folderNameSpec(currentName), parent)
{}

} // namespace vorlen
