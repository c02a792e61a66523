#include "vorlen_client/library/meetings_provider.h"

#include "vorlen_api_client/vorlen_api_client.h"
#include "vorlen_api_client/vorlen_api_exception.h"
#include "vorlen_client/library/meeting_formatters.h"
#include "vorlen_client/providers/api_client_provider.h"
#include "vorlen_client/providers/auth_providers.h"
#include "vorlen_client/services/local_store/account_store.h"
#include "vorlen_models/sort_mode.h"

namespace vorlen {

namespace {

// Every computation recomputes from scratch when the session changes; the client is read
// without watching, since the token change already brings the new session.
VorlenApiClient& sessionClient(ProviderContainer& container, const ProviderScope& scope)
{
    // The watch is what makes a new token recompute the caller, so a fetch that took the client
    // directly would keep the previous session's data.
    scope.watch(container.read(authTokenProvider));
    return apiClient(container);
}

// The client holder follows the token through its own connection; creating it before any
// entry watches the token puts that connection first, so a recomputation triggered by a new
// token already finds the client carrying it.
void ensureClientFollowsToken(ProviderContainer& container)
{
    container.read(apiClientProvider);
}

// The scope and query are taken by value because the coroutine frame must still own them after the
// wait; the container is only referenced and has to outlive the request.
QCoro::Task<QList<Meeting>> fetchMeetings(ProviderContainer& container, ProviderScope scope,
                                          MeetingsQuery query)
{
    VorlenApiClient& client = sessionClient(container, scope);
    auto request = client.listMeetings(query.trashed, query.folderId, query.query, query.sort);
    QList<Meeting> meetings = co_await std::move(request);
    // Dropped here rather than by the server, so a list can be shorter than the reply; removeIf
    // keeps the order of the others.
    meetings.removeIf([](const Meeting& meeting) { return !isVisibleMeeting(meeting); });
    co_return meetings;
}

QCoro::Task<QList<Meeting>> fetchTrashedMeetings(ProviderContainer& container, ProviderScope scope)
{
    VorlenApiClient& client = sessionClient(container, scope);
    // The reply is returned whole, without the isVisibleMeeting filter, so the count can exceed
    // what a trashed query in meetingsProvider lists.
    auto request = client.listMeetings(true, std::nullopt, std::nullopt, SortMode::date);
    QList<Meeting> meetings = co_await std::move(request);
    co_return meetings;
}

QCoro::Task<QList<Folder>> fetchFolders(ProviderContainer& container, ProviderScope scope)
{
    VorlenApiClient& client = sessionClient(container, scope);
    auto request = client.listFolders();
    QList<Folder> folders = co_await std::move(request);
    co_return folders;
}

QCoro::Task<MeetingBundle> fetchMeetingBundle(ProviderContainer& container, ProviderScope scope,
                                              MeetingBundleQuery query)
{
    VorlenApiClient& client = sessionClient(container, scope);
    auto request = client.getMeeting(query.meetingId, query.locale);
    std::optional<MeetingBundle> bundle;
    std::exception_ptr failure;
    bool unreachable = false;
    try {
        bundle = co_await std::move(request);
    } catch (const VorlenApiException& error) {
        failure = std::current_exception();
        // No answer at all says nothing about the meeting: what was seen of it before can still
        // be read. Any status (a 4xx, or a 5xx of a server that is there) is an answer and stands.
        unreachable = error.isUnreachable();
    }
    if (failure) {
        if (unreachable)
            bundle = container.read(accountStoreProvider).offlineCopy(query.meetingId);
        if (!bundle)
            std::rethrow_exception(failure);
        co_return std::move(*bundle);
    }
    container.read(accountStoreProvider).keepBundle(*bundle);
    co_return std::move(*bundle);
}

QCoro::Task<GoogleStatus> fetchGoogleStatus(ProviderContainer& container, ProviderScope scope)
{
    VorlenApiClient& client = sessionClient(container, scope);
    auto request = client.googleStatus();
    GoogleStatus status = co_await std::move(request);
    co_return status;
}

} // namespace

std::unique_ptr<MeetingsFamily> createMeetingsFamily(ProviderContainer& container)
{
    // Has to come before the family is returned, since an entry watches the token as soon as it
    // computes.
    ensureClientFollowsToken(container);
    return std::make_unique<MeetingsFamily>(
        [&container](const MeetingsQuery& query) {
            // The outer function makes the entry for one key, the inner one is that entry's
            // computation. The query is copied into it because the reference is only good for this
            // call.
            return std::make_unique<MeetingsEntry>(
                [&container, query](ProviderScope scope) { return fetchMeetings(container, scope, query); });
        },
        FamilyRetention::keepAlive);
}

std::unique_ptr<AsyncProvider<QList<Meeting>>> createTrashedMeetingsProvider(ProviderContainer& container)
{
    ensureClientFollowsToken(container);
    return std::make_unique<AsyncProvider<QList<Meeting>>>(
        [&container](ProviderScope scope) { return fetchTrashedMeetings(container, scope); });
}

std::unique_ptr<AsyncProvider<QList<Folder>>> createFoldersProvider(ProviderContainer& container)
{
    ensureClientFollowsToken(container);
    return std::make_unique<AsyncProvider<QList<Folder>>>(
        [&container](ProviderScope scope) { return fetchFolders(container, scope); });
}

std::unique_ptr<MeetingBundleFamily> createMeetingBundleFamily(ProviderContainer& container)
{
    ensureClientFollowsToken(container);
    return std::make_unique<MeetingBundleFamily>(
        [&container](const MeetingBundleQuery& query) {
            // Captures the query by value for the same reason as the meeting lists; a different
            // locale is a different key and so a separate fetch.
            return std::make_unique<MeetingBundleEntry>([&container, query](ProviderScope scope) {
                return fetchMeetingBundle(container, scope, query);
            });
        },
        FamilyRetention::keepAlive);
}

std::unique_ptr<AsyncProvider<GoogleStatus>> createGoogleStatusProvider(ProviderContainer& container)
{
    ensureClientFollowsToken(container);
    return std::make_unique<AsyncProvider<GoogleStatus>>(
        [&container](ProviderScope scope) { return fetchGoogleStatus(container, scope); });
}

void invalidateAllMeetings(ProviderContainer& container)
{
    // Reaches only this family: the trash list and the bundles have their own providers and must
    // be invalidated separately.
    for (const auto& entry : container.read(meetingsProvider).entries())
        entry->invalidate();
}

} // namespace vorlen
