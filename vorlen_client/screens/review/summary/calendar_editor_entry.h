#pragma once

#include "vorlen_client/models/calendar_event_input.h"
#include "vorlen_models/calendar_event_draft.h"

#include <QCoroFwd>
#include <QString>
#include <functional>
#include <optional>

namespace vorlen {

// Opens the calendar event editor with a title and an optional draft; gives the confirmed event,
// or none when the editor was dismissed. Supplied by the review screen. The task must not rely
// on whoever asked still existing when it ends.
using CalendarEditorEntry = std::function<QCoro::Task<std::optional<CalendarEventInput>>(
    QString title, std::optional<CalendarEventDraft> draft)>;

} // namespace vorlen
