#pragma once

#include <QCoroFwd>
#include <QString>
#include <optional>

namespace vorlen {

class ProviderContainer;

// The library's changes to meetings and folders, for every screen that offers them. Each asks
// the server and, once it agrees, marks stale every kept list that may show the change (any
// folder, search or the trash, not only the one on screen). A failure reaches the caller and
// leaves every list as it was.
namespace meeting_actions {

QCoro::Task<void> renameMeeting(ProviderContainer& container, QString meetingId, QString name);
QCoro::Task<void> moveToAllMeetings(ProviderContainer& container, QString meetingId);
QCoro::Task<void> moveToTrash(ProviderContainer& container, QString meetingId);
QCoro::Task<void> deletePermanently(ProviderContainer& container, QString meetingId);
QCoro::Task<void> restoreMeeting(ProviderContainer& container, QString meetingId);
// The meeting is also handed to the processing notifier, which tells the user when it is done.
QCoro::Task<void> startProcessing(ProviderContainer& container, QString meetingId);

QCoro::Task<void> createFolder(ProviderContainer& container, QString name, std::optional<QString> parentId);
QCoro::Task<void> renameFolder(ProviderContainer& container, QString folderId, QString name);
QCoro::Task<void> deleteFolder(ProviderContainer& container, QString folderId);

// A meeting changed on the server: every kept meeting list refetches, and the trash with them
// when the change moved a meeting into or out of it.
void meetingsChanged(ProviderContainer& container, bool touchesTrash);

} // namespace meeting_actions

} // namespace vorlen
