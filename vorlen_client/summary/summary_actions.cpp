/*
 * Copies text to the clipboard and turns a summary's action item into a calendar event, with the
 * outcome told in the message bar. Adding runs in steps: the Google connection is checked, the
 * calendar editor asks for the event, the server creates it, and the meeting bundle is marked
 * stale. The editor step is tied to the owner, while the request and the marking run on without
 * it.
 */
#include "vorlen_client/summary/summary_actions.h"

#include "vorlen_api_client/calendar_events_result.h"
#include "vorlen_api_client/vorlen_api_client.h"
#include "vorlen_client/framework/owned_task.h"
#include "vorlen_client/l10n/vorlen_l10n.h"
#include "vorlen_client/library/meetings_provider.h"
#include "vorlen_client/providers/api_client_provider.h"
#include "vorlen_client/providers/message_bar.h"
#include "vorlen_client/summary/summary_flow_support.h"

#include <QClipboard>
#include <QCoroTask>
#include <QGuiApplication>
#include <nlohmann/json.hpp>

namespace vorlen {

namespace {

// The bundle is marked stale only after the server has answered; a failed request throws at the
// await and leaves the bundle as it was. Both steps sit in one task, so finishing the request also
// means the marking is done.
QCoro::Task<CalendarEventsResult> createdAndMarked(ProviderContainer& container, MeetingBundleQuery query,
                                                   int actionIndex, CalendarEventInput input)
{
    CalendarEventsResult result =
        co_await apiClient(container).createActionCalendarEvent(query.meetingId, actionIndex, input.toJson());
    markBundleStale(container, query);
    co_return result;
}

QCoro::Task<void> addActionFlow(ProviderContainer& container, QObject* owner, MeetingBundleQuery query,
                                int actionIndex, QString actionText, CalendarEditorEntry editor)
{
    // A status without a value, such as one not loaded yet, counts as not connected, so the editor
    // opens only on a known connection.
    const AsyncValue<GoogleStatus>& status = container.read(googleStatusProvider).state();
    if (!status.value || !status.value->connected) {
        container.read(messageBarProvider).show(l10n().connectGoogleForCalendar());
        co_return;
    }
    const std::optional<CalendarEventInput> input =
        co_await whileAlive(owner, openCalendarEditor(std::move(editor), actionText, std::nullopt));
    // An editor closed without an event ends the flow quietly, with nothing sent.
    if (!input)
        co_return;
    // Not bound to the owner: once the server has the event, the bundle must refetch anyway; only
    // the message needs the owner.
    co_await finishThenReport(owner, createdAndMarked(container, query, actionIndex, *input),
                              [&container](const CalendarEventsResult& result) {
                                  if (const std::optional<QString> message = actionCalendarMessage(result))
                                      container.read(messageBarProvider).show(*message);
                              });
}

} // namespace

void copyTextToClipboard(ProviderContainer& container, const QString& text)
{
    QGuiApplication::clipboard()->setText(text);
    container.read(messageBarProvider).show(l10n().copiedToClipboard());
}

// The container is held by reference across the waits and must outlive the task; the query and the
// texts are taken by value so that they live in the coroutine itself.
QCoro::Task<void> addActionToCalendar(ProviderContainer& container, QObject* owner, MeetingBundleQuery query,
                                      int actionIndex, QString actionText, CalendarEditorEntry editor)
{
    co_await reportFailures(owner,
                            addActionFlow(container, owner, std::move(query), actionIndex,
                                          std::move(actionText), std::move(editor)),
                            showInMessageBar(container));
}

} // namespace vorlen
