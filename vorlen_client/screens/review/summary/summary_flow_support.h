#pragma once

#include "vorlen_client/framework/failure_text.h"
#include "vorlen_client/screens/review/summary/calendar_editor_entry.h"

#include <QCoroFwd>
#include <QString>
#include <optional>

class QObject;

namespace vorlen {

class ProviderContainer;
struct CalendarEventsResult;
struct MeetingBundleQuery;

// Awaits a flow of `owner` and never fails: a failure reaches onFailure while the owner lives;
// one that only says the owner went is dropped.
QCoro::Task<void> reportFailures(QObject* owner, QCoro::Task<void> flow, FailureHandler onFailure);

// Calls the editor and keeps it (and its captures) alive until its task ends, also when the
// holder of the editor goes first.
QCoro::Task<std::optional<CalendarEventInput>> openCalendarEditor(CalendarEditorEntry editor, QString title,
                                                                  std::optional<CalendarEventDraft> draft);

// Marks the bundle of the query stale, so that whoever shows it refetches.
void markBundleStale(ProviderContainer& container, const MeetingBundleQuery& query);

// What to tell after one action item was sent to the calendar: the created count, else the first
// error, else nothing.
std::optional<QString> actionCalendarMessage(const CalendarEventsResult& result);
// What to tell after calendar proposals were sent: created, partly created, failed, or (nothing
// created and no error given) that a date is missing.
QString proposalsCalendarMessage(const CalendarEventsResult& result);

} // namespace vorlen
