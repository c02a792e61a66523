#pragma once

#include "vorlen_client/widgets/prompt_dialog.h"

#include <QCoroFwd>
#include <QString>
#include <optional>

namespace vorlen {

// Asks for a speaker's display name: the field labelled "Display name" starts with the current
// name, focused. "Save" (or Return) closes with the field's text trimmed; "Cancel", Escape or
// closing with nothing.
class RenameSpeakerDialog : public PromptDialog
{
    Q_OBJECT

public:
    explicit RenameSpeakerDialog(const QString& currentName, QWidget* parent = nullptr);
};

// Opens the dialog over `parent` and gives the new name only when it is worth sending: saved,
// not blank, and not the current name. Ends with none when the parent goes first.
QCoro::Task<std::optional<QString>> askSpeakerName(QWidget* parent, QString currentName);

} // namespace vorlen
