#pragma once

namespace vorlen {

// How an edited calendar event is timed.
enum class CalendarEventMode {
    allDay,   // one whole day
    timed,    // a time block on one day
    dateSpan, // several whole days
};

} // namespace vorlen
