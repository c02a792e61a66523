/*
 * Steps for flows that send events to the calendar: containing a coroutine's failure, opening the
 * editor, marking a cached bundle stale and choosing the message for a result. The message
 * functions depend on the result alone, and the created count is checked before the errors.
 */
#include "vorlen_client/screens/review/summary/summary_flow_support.h"

#include "vorlen_api_client/calendar_events_result.h"
#include "vorlen_client/framework/owned_task.h"
#include "vorlen_client/framework/task_outcome.h"
#include "vorlen_client/l10n/vorlen_l10n.h"
#include "vorlen_client/library/meeting_bundle_query.h"
#include "vorlen_client/library/meetings_provider.h"

#include <QCoroTask>
#include <QPointer>

namespace vorlen {

QCoro::Task<void> reportFailures(QObject* owner, QCoro::Task<void> flow, FailureHandler onFailure)
{
    // The owner can be destroyed while the flow is awaited; the QPointer then turns null and the
    // handler is not called.
    QPointer<QObject> alive(owner);
    const TaskFailure outcome = co_await failureOf(std::move(flow));
    if (!outcome || !alive || !onFailure || isOwnerGone(outcome.error))
        co_return;
    onFailure(outcome.error);
}

QCoro::Task<std::optional<CalendarEventInput>> openCalendarEditor(CalendarEditorEntry editor, QString title,
                                                                  std::optional<CalendarEventDraft> draft)
{
    // The by-value parameter lives in this coroutine's frame, so awaiting here, instead of
    // returning the editor's task, is what keeps its captures alive.
    std::optional<CalendarEventInput> input = co_await editor(title, draft);
    co_return input;
}

void markBundleStale(ProviderContainer& container, const MeetingBundleQuery& query)
{
    if (MeetingBundleEntry* entry = container.read(meetingBundleProvider).peek(query))
        entry->invalidate();
}

std::optional<QString> actionCalendarMessage(const CalendarEventsResult& result)
{
    // One created event with an error still reports just the count.
    if (result.created > 0)
        return l10n().createdCalendarEvents(result.created);
    if (!result.errors.isEmpty())
        return l10n().calendarSyncFailed(result.errors.first());
    return std::nullopt;
}

QString proposalsCalendarMessage(const CalendarEventsResult& result)
{
    const VorlenL10n texts = l10n();
    if (result.created > 0 && result.errors.isEmpty())
        return texts.createdCalendarEvents(result.created);
    // The branch above took the case without errors, so first() has an element here.
    if (result.created > 0)
        return texts.calendarSyncPartial(result.created, result.errors.first());
    if (!result.errors.isEmpty())
        return texts.calendarSyncFailed(result.errors.first());
    return texts.calendarMissingDate();
}

} // namespace vorlen
