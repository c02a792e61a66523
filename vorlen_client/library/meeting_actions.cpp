/*
 * Carries out library changes as coroutines that wait for one server call and then invalidate the
 * providers the change affects. Meeting changes go through meetingsChanged, folder changes
 * invalidate foldersProvider alone. The invalidation has to follow the wait: done earlier, a
 * refetch could still bring the old state. Strings are taken by value so that they live in the
 * coroutine frame across the wait.
 */
#include "vorlen_client/library/meeting_actions.h"

#include "vorlen_api_client/vorlen_api_client.h"
#include "vorlen_client/library/meetings_provider.h"
#include "vorlen_client/providers/api_client_provider.h"
#include "vorlen_client/services/desktop/processing_notifier.h"
#include "vorlen_models/folder.h"
#include "vorlen_models/meeting.h"
#include "vorlen_models/processing_start_result.h"

#include <QCoroTask>

namespace vorlen::meeting_actions {

// The container lives as long as the app, so it may be used after each wait.

QCoro::Task<void> renameMeeting(ProviderContainer& container, QString meetingId, QString name)
{
    co_await apiClient(container).updateMeeting(meetingId, name);
    meetingsChanged(container, false);
}

QCoro::Task<void> moveToAllMeetings(ProviderContainer& container, QString meetingId)
{
    co_await apiClient(container).updateMeeting(meetingId, std::nullopt, std::nullopt, true);
    // The trash keeps its contents here, so only the meeting lists go stale.
    meetingsChanged(container, false);
}

QCoro::Task<void> moveToTrash(ProviderContainer& container, QString meetingId)
{
    co_await apiClient(container).trashMeeting(meetingId);
    meetingsChanged(container, true);
}

QCoro::Task<void> deletePermanently(ProviderContainer& container, QString meetingId)
{
    co_await apiClient(container).permanentlyDeleteMeeting(meetingId);
    meetingsChanged(container, true);
}

QCoro::Task<void> restoreMeeting(ProviderContainer& container, QString meetingId)
{
    co_await apiClient(container).restoreMeeting(meetingId);
    meetingsChanged(container, true);
}

QCoro::Task<void> startProcessing(ProviderContainer& container, QString meetingId)
{
    co_await apiClient(container).startProcessing(meetingId);
    // Reached only when the server accepted the start; after a failure nothing is watched.
    container.read(processingNotifierProvider).watch(meetingId);
    meetingsChanged(container, false);
}

QCoro::Task<void> createFolder(ProviderContainer& container, QString name, std::optional<QString> parentId)
{
    co_await apiClient(container).createFolder(name, parentId);
    container.read(foldersProvider).invalidate();
}

QCoro::Task<void> renameFolder(ProviderContainer& container, QString folderId, QString name)
{
    co_await apiClient(container).updateFolder(folderId, name);
    container.read(foldersProvider).invalidate();
}

QCoro::Task<void> deleteFolder(ProviderContainer& container, QString folderId)
{
    co_await apiClient(container).deleteFolder(folderId);
    container.read(foldersProvider).invalidate();
}

void meetingsChanged(ProviderContainer& container, bool touchesTrash)
{
    // Covers the entries of meetingsProvider, including any whose query asks for trashed meetings.
    invalidateAllMeetings(container);
    // The trash list behind the count is a provider of its own, not an entry of that family, so it
    // needs its own invalidation.
    if (touchesTrash)
        container.read(trashedMeetingsProvider).invalidate();
}

} // namespace vorlen::meeting_actions
