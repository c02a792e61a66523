/*
 * Asks for a speaker's display name in a prompt prefilled with the current one, and hands a name
 * back only if it is non-empty and differs from the current one.
 */
#include "vorlen_client/screens/review/transcript/rename_speaker_dialog.h"

#include "vorlen_client/l10n/vorlen_l10n.h"

#include <QCoroTask>

namespace vorlen {

namespace {

PromptFields speakerNameFields(const QString& currentName)
{
    const VorlenL10n texts = l10n();
    PromptFields fields;
    fields.objectName = QStringLiteral("renameSpeakerDialog");
    fields.title = texts.renameSpeaker();
    fields.fieldLabel = texts.displayName();
    fields.fieldObjectName = QStringLiteral("speakerNameField");
    fields.text = currentName;
    return fields;
}

} // namespace

RenameSpeakerDialog::RenameSpeakerDialog(const QString& currentName, QWidget* parent)
    : PromptDialog(speakerNameFields(currentName), parent)
{}

// currentName is taken by value because it is compared after the co_await, when a caller's string
// could be gone.
QCoro::Task<std::optional<QString>> askSpeakerName(QWidget* parent, QString currentName)
{
    std::optional<QString> name = co_await askPrompt(new RenameSpeakerDialog(currentName, parent));
    if (!name || name->isEmpty() || *name == currentName)
        co_return std::nullopt;
    co_return name;
}

} // namespace vorlen
