/*
 * Asks for a speaker's name by filling in the general prompt dialog and filtering its answer, so
 * that a caller gets a name only when there is a change to make.
 */
#include "vorlen_client/transcript/rename_speaker_dialog.h"

#include "vorlen_client/l10n/vorlen_l10n.h"

#include <QCoroTask>

namespace vorlen {

namespace {

PromptSpec speakerNameSpec(const QString& currentName)
{
    const VorlenL10n texts = l10n();
    PromptSpec spec;
    spec.objectName = QStringLiteral("renameSpeakerDialog");
    spec.title = texts.renameSpeaker();
    spec.fieldLabel = texts.displayName();
    spec.fieldObjectName = QStringLiteral("speakerNameField");
    spec.text = currentName;
    return spec;
}

} // namespace

RenameSpeakerDialog::RenameSpeakerDialog(const QString& currentName, QWidget* parent)
    : PromptDialog(speakerNameSpec(currentName), parent)
{}

QCoro::Task<std::optional<QString>> askSpeakerName(QWidget* parent, QString currentName)
{
    std::optional<QString> name = co_await askPrompt(new RenameSpeakerDialog(currentName, parent));
    // With "Anna" as the current name, saving "Anna" or an empty field gives none, just like
    // cancelling, while "Anne" is returned. The comparison is case-sensitive, so "anna" counts as
    // new.
    if (!name || name->isEmpty() || *name == currentName)
        co_return std::nullopt;
    co_return name;
}

} // namespace vorlen
