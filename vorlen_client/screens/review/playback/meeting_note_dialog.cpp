/*
 * Asks for the text of a meeting note by giving the general prompt dialog its wording and a
 * multi-line field. An empty answer is returned as no answer, so callers have one case to handle
 * when there is nothing to add.
 */
#include "vorlen_client/screens/review/playback/meeting_note_dialog.h"

#include "vorlen_client/l10n/vorlen_l10n.h"

#include <QCoroTask>

namespace vorlen {

namespace {

// A free function, because the fields are needed before the PromptDialog base exists.
PromptFields noteFields()
{
    const VorlenL10n texts = l10n();
    PromptFields fields;
    fields.objectName = QStringLiteral("meetingNoteDialog");
    fields.title = texts.addNote();
    fields.fieldObjectName = QStringLiteral("noteField");
    fields.hint = texts.noteHint();
    fields.multiline = true;
    return fields;
}

} // namespace

MeetingNoteDialog::MeetingNoteDialog(QWidget* parent) : PromptDialog(noteFields(), parent) {}

QCoro::Task<std::optional<QString>> showMeetingNoteDialog(QWidget* parent)
{
    const std::optional<QString> text = co_await askPrompt(new MeetingNoteDialog(parent));
    if (!text || text->isEmpty())
        co_return std::nullopt;
    co_return text;
}

} // namespace vorlen
