/*
 * Describes a multi-line prompt through a spec and offers an awaitable call that opens it, where a
 * dismissal and an empty text both come back as no value.
 */
#include "vorlen_client/playback/meeting_note_dialog.h"

#include "vorlen_client/l10n/vorlen_l10n.h"

#include <QCoroTask>

namespace vorlen {

namespace {

PromptSpec noteSpec()
{
    // Looked up for each new dialog, so it opens in the current language.
    const VorlenL10n texts = l10n();
    PromptSpec spec;
    spec.objectName = QStringLiteral("meetingNoteDialog");
    spec.title = texts.addNote();
    spec.fieldObjectName = QStringLiteral("noteField");
    spec.hint = texts.noteHint();
    spec.multiline = true;
    return spec;
}

} // namespace

MeetingNoteDialog::MeetingNoteDialog(QWidget* parent) : PromptDialog(noteSpec(), parent) {}

QCoro::Task<std::optional<QString>> showMeetingNoteDialog(QWidget* parent)
{
    const std::optional<QString> text = co_await askPrompt(new MeetingNoteDialog(parent));
    if (!text || text->isEmpty())
        co_return std::nullopt;
    co_return text;
}

} // namespace vorlen
