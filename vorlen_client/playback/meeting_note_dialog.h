#pragma once

#include "vorlen_client/widgets/prompt_dialog.h"

#include <QCoroFwd>
#include <optional>

namespace vorlen {

// "Add note": one text field of up to four lines (Return starts a new line), Cancel and Save.
class MeetingNoteDialog : public PromptDialog
{
    Q_OBJECT

public:
    explicit MeetingNoteDialog(QWidget* parent = nullptr);

    QPlainTextEdit* field() const { return textField(); }
};

// The note's text, trimmed; none when dismissed, or when saved empty or blank.
QCoro::Task<std::optional<QString>> showMeetingNoteDialog(QWidget* parent);

} // namespace vorlen
