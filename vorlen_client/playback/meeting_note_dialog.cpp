/*
 * Asks the user for a note and returns the text to a waiting coroutine. The constructor builds the
 * field and wires the buttons to accept and reject; showMeetingNoteDialog opens the dialog, awaits
 * the answer and reduces it to a text or nothing.
 */
#include "vorlen_client/playback/meeting_note_dialog.h"

#include "vorlen_client/l10n/vorlen_l10n.h"
#include "vorlen_client/widgets/dialog_buttons.h"
#include "vorlen_client/widgets/dialog_finished.h"

#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace vorlen {

MeetingNoteDialog::MeetingNoteDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("meetingNoteDialog"));
    const VorlenL10n texts = l10n();
    setWindowTitle(texts.addNote());
    auto* column = new QVBoxLayout(this);
    m_field = new QPlainTextEdit;
    m_field->setObjectName(QStringLiteral("noteField"));
    m_field->setPlaceholderText(texts.noteHint());
    m_field->setAccessibleName(texts.addNote());
    // Tab moves on to the buttons instead of typing a tab into the note.
    m_field->setTabChangesFocus(true);
    const QFontMetrics metrics(m_field->font());
    // Four text lines, the document margin above and below, and 4 extra pixels: a line spacing of
    // 16 and a margin of 4 give 64 + 8 + 4 = 76.
    m_field->setFixedHeight(metrics.lineSpacing() * 4 + 2 * int(m_field->document()->documentMargin()) + 4);
    column->addWidget(m_field);
    const DialogButtons buttons = makeDialogButtons(texts.cancel(), QStringLiteral("cancelButton"),
                                                    texts.save(), QStringLiteral("saveButton"));
    m_cancel = buttons.dismiss;
    m_save = buttons.confirm;
    // Return belongs to the field.
    m_save->setAutoDefault(false);
    m_cancel->setAutoDefault(false);
    column->addLayout(buttons.row);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_save, &QPushButton::clicked, this, &QDialog::accept);
    m_field->setFocus();
}

QCoro::Task<std::optional<QString>> showMeetingNoteDialog(QWidget* parent)
{
    auto* dialog = new MeetingNoteDialog(parent);
    // The dialog deletes itself once closed, so the text is read through the callback and the
    // pointer must not be used after the await.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    const std::optional<QString> text = co_await openForAnswer<QString>(
        dialog, [](MeetingNoteDialog& d) { return d.field()->toPlainText().trimmed(); });
    // Trimming turns a note of blanks into an empty string, so this test treats it like a
    // dismissal.
    if (!text || text->isEmpty())
        co_return std::nullopt;
    co_return text;
}

} // namespace vorlen
