#pragma once

#include "vorlen_api_client/transfer_timeouts.h"

#include <QCoroFwd>
#include <QList>
#include <QString>
#include <QtGlobal>
#include <functional>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <optional>

namespace vorlen {

class HttpTransport;
struct AccountUsage;
struct AuthSession;
struct CalendarEventsResult;
struct ChatMessage;
struct DownloadedMedia;
struct DownloadedMediaFile;
struct Folder;
struct GoogleBrowserLoginPoll;
struct GoogleBrowserLoginStart;
struct GoogleStatus;
struct Meeting;
struct MeetingBundle;
struct MeetingCue;
struct ProcessingStartResult;
struct SegmentTranslation;
struct TeamMember;
struct User;
enum class MediaKind;
enum class MeetingCueKind;
enum class SortMode;

// Every operation of the server's /v1 API. Every failure is a VorlenApiException. Operations
// marked "mapped" give it the text users are shown (fromTransportError); the others keep the
// HTTP layer's wording. A success body of the wrong shape fails with kind badBody either way.
// Ids are percent-encoded into paths.
class VorlenApiClient
{
public:
    explicit VorlenApiClient(const QString& baseUrl);
    ~VorlenApiClient();
    VorlenApiClient(const VorlenApiClient&) = delete;
    VorlenApiClient& operator=(const VorlenApiClient&) = delete;

    // Read when each request is sent; empty or none sends no Authorization header.
    const std::optional<QString>& token() const;
    void setToken(std::optional<QString> token);
    const QString& baseUrl() const;
    // For requests sent from now on.
    const TransferTimeouts& timeouts() const;
    void setTimeouts(const TransferTimeouts& timeouts);
    // How downloads to disk learn the free space of their folder (the file system's count unless
    // set); -1 means unknown.
    void setFreeSpaceProbe(std::function<qint64(const QString& folder)> probe);

    // Account and sign-in
    QCoro::Task<AuthSession> login(QString email, QString password);                  // mapped
    QCoro::Task<void> registerAccount(QString email, QString name, QString password); // mapped
    QCoro::Task<AuthSession> verifyEmail(QString code, QString email);                // mapped
    QCoro::Task<void> resendVerification(QString email);                              // mapped
    QCoro::Task<User> me();                                                           // mapped
    QCoro::Task<User> updateProfile(QString name);                                    // mapped
    QCoro::Task<void> logout();
    QCoro::Task<GoogleBrowserLoginStart> startGoogleBrowserLogin();
    QCoro::Task<GoogleBrowserLoginPoll> pollGoogleBrowserLogin(QString state);

    // Google connection and sync
    // Carries the session token in its query, where browsers, histories and access logs keep
    // it: the app never opens it. Connecting goes through createGoogleAuthSession only.
    QString googleAuthUrl(const QString& sessionToken) const;
    // A one-time consent address that carries no session token; servers without it answer 404.
    QCoro::Task<QString> createGoogleAuthSession(); // mapped
    QCoro::Task<GoogleStatus> googleStatus();
    QCoro::Task<void> disconnectGoogle();
    // events: a JSON array of calendar event objects
    QCoro::Task<CalendarEventsResult> createCalendarEvents(QString meetingId, nlohmann::ordered_json events);
    // event: a calendar event object whose keys follow meetingId and actionIndex
    QCoro::Task<CalendarEventsResult> createActionCalendarEvent(QString meetingId, int actionIndex,
                                                                nlohmann::ordered_json event);
    QCoro::Task<qint64> syncActionItemsToSheet(QString meetingId); // mapped; rows appended
    QCoro::Task<int> syncMeetingToDrive(QString meetingId);        // files uploaded

    // Meetings
    QCoro::Task<QList<Meeting>> listMeetings(bool trashed, std::optional<QString> folderId,
                                             std::optional<QString> query, SortMode sort);
    QCoro::Task<QList<Meeting>> listMeetings(bool trashed = false);
    QCoro::Task<Meeting> createMeeting(QString displayName, std::optional<QString> folderId,
                                       bool includeCamera,
                                       bool includeSystemAudio); // mapped
    QCoro::Task<MeetingBundle> getMeeting(QString meetingId, std::optional<QString> locale = std::nullopt);
    // clearFolder sends "folderId": null and wins over folderId.
    QCoro::Task<Meeting> updateMeeting(QString meetingId, std::optional<QString> displayName,
                                       std::optional<QString> folderId = std::nullopt,
                                       bool clearFolder = false);
    QCoro::Task<void> trashMeeting(QString meetingId);
    QCoro::Task<void> deleteMeeting(QString meetingId); // moves to the trash, like trashMeeting
    QCoro::Task<void> permanentlyDeleteMeeting(QString meetingId);
    QCoro::Task<Meeting> restoreMeeting(QString meetingId);
    QCoro::Task<ProcessingStartResult> startProcessing(QString meetingId); // mapped
    // Streams the file from disk; a content type that does not parse fails before sending.
    QCoro::Task<void> uploadMedia(QString filePath, QString fileName, MediaKind kind, QString meetingId,
                                  QString contentType);                            // mapped
    QCoro::Task<DownloadedMedia> downloadMedia(QString meetingId, MediaKind kind); // mapped
    // downloadMedia straight to disk, for bodies too large to hold: the body streams into a new
    // private file in `folder` (0600) that becomes "<baseName><extension>" only once complete,
    // replacing a file of that name. The extension is suggestedMediaExtension's, else
    // fallbackExtension. baseName + fallbackExtension must be a plain file name (checked before
    // anything is sent). stillWanted, when given, is asked as data arrives and before the rename;
    // a no abandons the download (kind cancelled). A folder without room for the announced body
    // and a reserve, or a disk that fills meanwhile, fails it with kind noSpace; with less than
    // the reserve free nothing is sent. On any failure nothing is left behind. Mapped.
    QCoro::Task<DownloadedMediaFile> downloadMediaToFile(QString meetingId, MediaKind kind, QString folder,
                                                         QString baseName, QString fallbackExtension = {},
                                                         std::function<bool()> stillWanted = {});
    QCoro::Task<MeetingBundle> renameSpeaker(QString meetingId, QString displayName, QString speakerId);
    QCoro::Task<MeetingBundle> translateMeeting(QString meetingId, QString locale);
    QCoro::Task<SegmentTranslation> translateSegment(QString meetingId, QString locale, QString segmentId);
    QCoro::Task<QList<ChatMessage>> askMeeting(QString meetingId, QString question); // the whole conversation
    QCoro::Task<void> emailMeeting(QString meetingId);

    // Cues (all mapped)
    QCoro::Task<QList<MeetingCue>> listMeetingCues(QString meetingId);
    QCoro::Task<MeetingCue> createMeetingCue(QString meetingId, MeetingCueKind kind, qint64 positionMs,
                                             std::optional<QString> text = std::nullopt);
    QCoro::Task<void> deleteMeetingCue(QString meetingId, QString cueId);

    // Folders
    QCoro::Task<QList<Folder>> listFolders();
    QCoro::Task<Folder> createFolder(QString name, std::optional<QString> parentId);
    QCoro::Task<Folder> updateFolder(QString folderId, QString name);
    QCoro::Task<void> deleteFolder(QString folderId);

    // Team and plan (all mapped)
    QCoro::Task<QList<TeamMember>> listTeamMembers();
    QCoro::Task<TeamMember> createTeamMember(QString email, QString name, QString password);
    QCoro::Task<AccountUsage> getAccountUsage();

private:
    std::unique_ptr<HttpTransport> m_transport;
    std::function<qint64(const QString& folder)> m_freeSpace;
};

} // namespace vorlen
