/*
 * Turns calls for accounts, meetings, media, cues, folders and team members into HTTP requests to
 * the "/v1" API and turns the answers into typed records. A typical operation builds a JSON body
 * or query, awaits HttpTransport::send() and passes the response to one of the read helpers, which
 * raise a bad-body VorlenApiException when the shape is wrong. Operations whose request goes
 * through mapped() report failures in the wording for screens; the others let the transport's own
 * exception through. The client's state is the transport, with its token and time-outs, and the
 * free-space probe used by downloads to disk. Those downloads bypass send(): they stream a reply
 * into a temporary file that gets its final name only after the checks have passed.
 */
#include "vorlen_api_client/vorlen_api_client.h"

#include "vorlen_api_client/calendar_events_result.h"
#include "vorlen_api_client/http_transport.h"
#include "vorlen_api_client/json_body.h"
#include "vorlen_api_client/media_file_download.h"
#include "vorlen_api_client/media_kind.h"
#include "vorlen_api_client/media_type.h"
#include "vorlen_api_client/vorlen_api_exception.h"
#include "vorlen_media/private_recording_files.h"
#include "vorlen_models/account_usage.h"
#include "vorlen_models/auth_session.h"
#include "vorlen_models/chat_message.h"
#include "vorlen_models/downloaded_media.h"
#include "vorlen_models/downloaded_media_file.h"
#include "vorlen_models/folder.h"
#include "vorlen_models/google_browser_login_poll.h"
#include "vorlen_models/google_browser_login_start.h"
#include "vorlen_models/google_status.h"
#include "vorlen_models/json_syntax_error.h"
#include "vorlen_models/json_type_error.h"
#include "vorlen_models/meeting.h"
#include "vorlen_models/meeting_bundle.h"
#include "vorlen_models/meeting_cue.h"
#include "vorlen_models/meeting_cue_kind.h"
#include "vorlen_models/processing_start_result.h"
#include "vorlen_models/segment_translation.h"
#include "vorlen_models/sort_mode.h"
#include "vorlen_models/team_member.h"
#include "vorlen_models/user.h"

#include <QCoroNetworkReply>
#include <QCoroTask>
#include <QDir>
#include <QFile>
#include <QHttpMultiPart>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <nlohmann/json.hpp>
#include <sys/stat.h>
#include <unistd.h>

namespace vorlen {

namespace {

using Json = nlohmann::ordered_json;

// nlohmann stores strings as UTF-8 in std::string, so a QString has to pass through here before it
// goes into a Json value.
std::string utf8(const QString& text)
{
    return text.toStdString();
}

// ordered_json keeps insertion order, so keys go out in the order in which the calling operation
// lists them.
QByteArray dump(const Json& body)
{
    return QByteArray::fromStdString(body.dump());
}

// Only the id is encoded here. `rest` is appended as it stands, so a caller that puts a variable
// part into it must encode that part first, as deleteMeetingCue() does. Id "m1" with rest "/cues"
// gives "/v1/meetings/m1/cues".
QString meetingPath(const QString& meetingId, const QString& rest = {})
{
    return QStringLiteral("/v1/meetings/") + HttpTransport::encodePathSegment(meetingId) + rest;
}

using Kind = VorlenApiException::Kind;

// Reads a success body; a body of the wrong shape fails as a bad body with the type error's text,
// and without a status, since the request itself succeeded.
template <typename Read> auto readBody(const HttpResponse& response, Read read)
{
    // decodeBody() already reports malformed or too deeply nested JSON as a JsonTypeError, so this
    // one handler covers bad syntax as well as a wrong shape. Other exception types pass through
    // unchanged.
    try {
        return read(decodeBody(response.body, response.contentType));
    } catch (const JsonTypeError& failure) {
        throw VorlenApiException(Kind::badBody, QString::fromUtf8(failure.what()));
    }
}

// `path` is the place named in the error text. An empty body declared as JSON decodes to null and
// is therefore refused here, as is an array, which is reported as "array".
void requireObject(const Json& json, const char* path = "response")
{
    if (!json.is_object())
        throw JsonTypeError(QString::fromLatin1(path), QStringLiteral("an object"),
                            QString::fromUtf8(json.type_name()));
}

// T must offer a static fromJson() that accepts the whole body as one record and raises
// JsonTypeError when it does not fit.
template <typename T> T readRecord(const HttpResponse& response)
{
    return readBody(response, [](const Json& json) { return T::fromJson(json); });
}

// The first element that does not fit ends the read with an exception, so a caller gets the full
// list or none. The index goes into the error path: the third element is "chat[2]" under the path
// "chat" and "[2]" for a list that is the whole body, where the path is empty.
template <typename T> QList<T> readList(const Json& json, const QString& path)
{
    if (!json.is_array())
        throw JsonTypeError(path, QStringLiteral("an array"), QString::fromUtf8(json.type_name()));
    QList<T> records;
    records.reserve(static_cast<qsizetype>(json.size()));
    for (std::size_t i = 0; i < json.size(); ++i)
        records.append(T::fromJson(json[i], QStringLiteral("%1[%2]").arg(path).arg(i)));
    return records;
}

template <typename T> QList<T> readList(const HttpResponse& response)
{
    return readBody(response, [](const Json& json) { return readList<T>(json, QString()); });
}

// Reads a large success body straight from its JSON text (simdjson) with the same rules and
// errors as the parsed route, which bodies that are not JSON text (other content types, no body)
// still take.
template <typename FromText, typename FromJson>
auto readText(const HttpResponse& response, FromText fromText, FromJson fromJson)
{
    // An empty body becomes null on the parsed route, so it fails as a wrong type rather than as
    // malformed JSON.
    if (!isJsonContentType(response.contentType) || response.body.isEmpty())
        return readBody(response, fromJson);
    try {
        // The view borrows the bytes of `response`, which stay alive for the duration of this
        // call; whatever fromText returns must not refer to them.
        return fromText(QByteArrayView(response.body));
    } catch (const JsonSyntaxError& failure) {
        // This route does not pass through decodeBody(), so the syntax error is put into the same
        // words here by bodyError().
        throw VorlenApiException(Kind::badBody, QString::fromUtf8(bodyError(failure).what()));
    } catch (const JsonTypeError& failure) {
        throw VorlenApiException(Kind::badBody, QString::fromUtf8(failure.what()));
    }
}

// Shared by the operations that answer with a whole meeting: fetching it, renaming a speaker and
// translating it. Both lambdas must accept the same bodies, since the content type decides which
// one runs.
MeetingBundle readBundle(const HttpResponse& response)
{
    return readText(
        response, [](QByteArrayView text) { return MeetingBundle::fromJsonBytes(text); },
        [](const Json& json) { return MeetingBundle::fromJson(json); });
}

// Checks the shape and drops the content, for operations that return nothing but still expect a
// JSON object as the sign of success.
void readObject(const HttpResponse& response)
{
    readBody(response, [](const Json& json) { requireObject(json); });
}

// Turns the HTTP layer's failure into what screens show, for the operations that map.
QCoro::Task<HttpResponse> mapped(QCoro::Task<HttpResponse> request)
{
    // A failure inside the request task is rethrown at this co_await, so the await has to stand
    // inside the try. Only the request is covered: a bad body is found later by the read helpers,
    // and its exception reaches the caller without this translation.
    try {
        co_return co_await std::move(request);
    } catch (const VorlenApiException& failure) {
        throw VorlenApiException::fromTransportError(failure);
    }
}

// Address of one recording for the two downloads. An upload posts to "/media" without the last
// segment and names the kind in a form field instead.
QString mediaPath(const QString& meetingId, MediaKind kind)
{
    return meetingPath(meetingId,
                       QStringLiteral("/media/") + HttpTransport::encodePathSegment(mediaKindName(kind)));
}

// Carries the HTTP status, unlike the bad-body errors of readBody(). Both download operations use
// it, so a repeated header reads the same whichever way the file is fetched.
VorlenApiException repeatedContentType(int status)
{
    return VorlenApiException(
        Kind::badBody, QStringLiteral("The server sent more than one content type for the media file."),
        status);
}

// Raised from two places in downloadMediaToFile(): before the request, when the folder is already
// too full, and after it, when the announced body did not fit or the disk filled while writing.
VorlenApiException noSpaceIn(const QString& folder)
{
    return VorlenApiException(Kind::noSpace, QStringLiteral("Not enough free disk space in %1").arg(folder));
}

// What a media download holds in memory at most before it is written out.
constexpr qint64 kMediaReadBufferBytes = 1 << 20;

struct ReplyDeleter
{
    // A coroutine waiting for the reply can be resumed from within one of the reply's own signals,
    // where deleting it directly would destroy an object still in use. deleteLater() leaves that
    // to the event loop.
    void operator()(QNetworkReply* reply) const { reply->deleteLater(); }
};

// Keeps a file name from closing the quoted string of its Content-Disposition header.
QByteArray quotedFileName(const QString& fileName)
{
    // A quote or line break in the name would end the quoted string or the header line early. For
    // example, a"b.wav becomes "a%22b.wav" with the outer quotes added. Other characters stay as
    // their UTF-8 bytes.
    QByteArray name = fileName.toUtf8();
    name.replace('"', "%22").replace('\r', "%0D").replace('\n', "%0A");
    return '"' + name + '"';
}

} // namespace

VorlenApiClient::VorlenApiClient(const QString& baseUrl)
    : m_transport(std::make_unique<HttpTransport>(baseUrl)), m_freeSpace(&MediaFileDownload::freeSpaceOf)
{}

// Defined here, where HttpTransport is a complete type, because a unique_ptr needs the full class
// to delete it.
VorlenApiClient::~VorlenApiClient() = default;

// Refers to the transport's own value, so what a caller holds changes with the next setToken();
// copy it to keep the old one.
const std::optional<QString>& VorlenApiClient::token() const
{
    return m_transport->token();
}

// login() and verifyEmail() return their session without calling this, so the caller has to pass
// the token on before making requests that need it. std::nullopt removes the token.
void VorlenApiClient::setToken(std::optional<QString> token)
{
    m_transport->setToken(std::move(token));
}

const QString& VorlenApiClient::baseUrl() const
{
    return m_transport->baseUrl();
}

const TransferTimeouts& VorlenApiClient::timeouts() const
{
    return m_transport->timeouts();
}

void VorlenApiClient::setTimeouts(const TransferTimeouts& timeouts)
{
    m_transport->setTimeouts(timeouts);
}

void VorlenApiClient::setFreeSpaceProbe(std::function<qint64(const QString& folder)> probe)
{
    // An empty probe restores the default, so m_freeSpace can always be called;
    // downloadMediaToFile() relies on that and calls it without a check.
    m_freeSpace = probe ? std::move(probe) : &MediaFileDownload::freeSpaceOf;
}

// ---- Account and sign-in ----

QCoro::Task<AuthSession> VorlenApiClient::login(QString email, QString password)
{
    // The braces form a JSON object because each entry is a pair that starts with a string. The
    // parameters are taken by value because the coroutine can outlive the caller's strings while
    // it waits.
    const Json body = {{"email", utf8(email)}, {"password", utf8(password)}};
    const auto response =
        co_await mapped(m_transport->send("POST", QStringLiteral("/v1/auth/login"), {}, dump(body)));
    co_return readRecord<AuthSession>(response);
}

QCoro::Task<void> VorlenApiClient::registerAccount(QString email, QString name, QString password)
{
    const Json body = {{"email", utf8(email)}, {"password", utf8(password)}, {"name", utf8(name)}};
    const auto response =
        co_await mapped(m_transport->send("POST", QStringLiteral("/v1/auth/register"), {}, dump(body)));
    // The answer brings no session back to the caller; verifyEmail() is the call that returns one.
    readObject(response);
}

QCoro::Task<AuthSession> VorlenApiClient::verifyEmail(QString code, QString email)
{
    const Json body = {{"email", utf8(email)}, {"code", utf8(code)}};
    const auto response =
        co_await mapped(m_transport->send("POST", QStringLiteral("/v1/auth/verify"), {}, dump(body)));
    co_return readRecord<AuthSession>(response);
}

QCoro::Task<void> VorlenApiClient::resendVerification(QString email)
{
    const Json body = {{"email", utf8(email)}};
    // The answer's body is not looked at: reaching the end without an exception is the whole
    // result.
    co_await mapped(
        m_transport->send("POST", QStringLiteral("/v1/auth/resend-verification"), {}, dump(body)));
}

QCoro::Task<User> VorlenApiClient::me()
{
    const auto response = co_await mapped(m_transport->send("GET", QStringLiteral("/v1/auth/me")));
    co_return readRecord<User>(response);
}

QCoro::Task<User> VorlenApiClient::updateProfile(QString name)
{
    const Json body = {{"name", utf8(name)}};
    const auto response =
        co_await mapped(m_transport->send("PATCH", QStringLiteral("/v1/auth/me"), {}, dump(body)));
    co_return readRecord<User>(response);
}

QCoro::Task<void> VorlenApiClient::logout()
{
    // The token stays set in the transport afterwards; forgetting it is up to the caller, through
    // setToken(). The request is not mapped, so a failure keeps the transport's wording.
    co_await m_transport->send("POST", QStringLiteral("/v1/auth/logout"));
}

QCoro::Task<GoogleBrowserLoginStart> VorlenApiClient::startGoogleBrowserLogin()
{
    const auto response = co_await m_transport->send("GET", QStringLiteral("/v1/auth/google/browser"));
    co_return readRecord<GoogleBrowserLoginStart>(response);
}

QCoro::Task<GoogleBrowserLoginPoll> VorlenApiClient::pollGoogleBrowserLogin(QString state)
{
    // Built outside the co_await: GCC 12 miscompiles braced temporaries inside it.
    const QueryItems query = {{QStringLiteral("state"), state}};
    // Asks once and returns whatever the server says at that moment. Repeating the poll, and the
    // pause between polls, belong to the caller.
    const auto response = co_await m_transport->send("GET", QStringLiteral("/v1/auth/google/poll"), query);
    co_return readRecord<GoogleBrowserLoginPoll>(response);
}

// ---- Google connection and sync ----

QString VorlenApiClient::googleAuthUrl(const QString& sessionToken) const
{
    // Only builds an address; no request is sent. The token comes from the argument, not from the
    // transport, and an empty one leaves the query off. With "abc" the address ends in
    // "/v1/google/auth?token=abc".
    QString address = baseUrl() + QStringLiteral("/v1/google/auth");
    if (!sessionToken.isEmpty())
        address += QLatin1Char('?') + HttpTransport::encodeQuery({{QStringLiteral("token"), sessionToken}});
    return address;
}

QCoro::Task<QString> VorlenApiClient::createGoogleAuthSession()
{
    const auto response =
        co_await mapped(m_transport->send("POST", QStringLiteral("/v1/google/auth/session")));
    co_return readBody(response, [](const Json& json) {
        requireObject(json);
        const auto url = json.find("url");
        // A missing key and a value of the wrong type are told apart, so the error text says which
        // of the two the server sent.
        if (url == json.end())
            throw JsonTypeError::missingKey(QStringLiteral("url"), QStringLiteral("a string"));
        if (!url->is_string())
            throw JsonTypeError(QStringLiteral("url"), QStringLiteral("a string"),
                                QString::fromUtf8(url->type_name()));
        return QString::fromStdString(url->get<std::string>());
    });
}

QCoro::Task<GoogleStatus> VorlenApiClient::googleStatus()
{
    const auto response = co_await m_transport->send("GET", QStringLiteral("/v1/google/status"));
    co_return readRecord<GoogleStatus>(response);
}

QCoro::Task<void> VorlenApiClient::disconnectGoogle()
{
    co_await m_transport->send("POST", QStringLiteral("/v1/google/disconnect"));
}

QCoro::Task<CalendarEventsResult> VorlenApiClient::createCalendarEvents(QString meetingId, Json events)
{
    // `events` goes into the body unchecked, in whatever shape the caller built it;
    // createActionCalendarEvent() does check its event, because it has to take it apart.
    const Json body = {{"meetingId", utf8(meetingId)}, {"events", std::move(events)}};
    const auto response =
        co_await m_transport->send("POST", QStringLiteral("/v1/google/calendar"), {}, dump(body));
    co_return readRecord<CalendarEventsResult>(response);
}

QCoro::Task<CalendarEventsResult> VorlenApiClient::createActionCalendarEvent(QString meetingId,
                                                                             int actionIndex, Json event)
{
    // The event's entries are merged into the request's top level, which only an object allows.
    // The check runs before anything is sent.
    if (!event.is_object())
        throw VorlenApiException(Kind::invalidRequest,
                                 QStringLiteral("The calendar event must be a JSON object, not %1.")
                                     .arg(QString::fromUtf8(event.type_name())));
    Json body = {{"meetingId", utf8(meetingId)}, {"actionIndex", actionIndex}};
    // An event {"title": "X"} for meeting "m1" and action 2 is sent as {"meetingId": "m1",
    // "actionIndex": 2, "title": "X"}. An event key named like one of the first two replaces that
    // value. The values can be moved out because `event` is this coroutine's own copy.
    for (auto& [key, value] : event.items())
        body[key] = std::move(value);
    const auto response =
        co_await m_transport->send("POST", QStringLiteral("/v1/google/calendar/action"), {}, dump(body));
    co_return readRecord<CalendarEventsResult>(response);
}

QCoro::Task<qint64> VorlenApiClient::syncActionItemsToSheet(QString meetingId)
{
    const Json body = {{"meetingId", utf8(meetingId)}};
    const auto response = co_await mapped(
        m_transport->send("POST", QStringLiteral("/v1/google/sheets/actions"), {}, dump(body)));
    co_return readBody(response, [](const Json& answer) -> qint64 {
        requireObject(answer);
        const auto appended = answer.find("appended");
        // An absent or null count is read as nothing appended. A value that is present must be a
        // JSON integer: 3 is accepted, while 3.0 parses as a floating-point number and is refused.
        if (appended == answer.end() || appended->is_null())
            return 0;
        if (!appended->is_number_integer())
            throw JsonTypeError(QStringLiteral("appended"), QStringLiteral("an integer"),
                                JsonTypeError::describe(*appended));
        return appended->get<qint64>();
    });
}

QCoro::Task<int> VorlenApiClient::syncMeetingToDrive(QString meetingId)
{
    const Json body = {{"meetingId", utf8(meetingId)}};
    const auto response =
        co_await m_transport->send("POST", QStringLiteral("/v1/google/drive/sync"), {}, dump(body));
    co_return readBody(response, [](const Json& answer) -> int {
        requireObject(answer);
        const auto uploaded = answer.find("uploaded");
        if (uploaded == answer.end() || uploaded->is_null())
            return 0;
        if (!uploaded->is_array())
            throw JsonTypeError(QStringLiteral("uploaded"), QStringLiteral("an array"),
                                QString::fromUtf8(uploaded->type_name()));
        // The result is the number of entries in the array; the entries themselves are not
        // examined. As with the sheet sync, an absent or null list counts as 0.
        return static_cast<int>(uploaded->size());
    });
}

// ---- Meetings ----

QCoro::Task<QList<Meeting>> VorlenApiClient::listMeetings(bool trashed, std::optional<QString> folderId,
                                                          std::optional<QString> query, SortMode sort)
{
    // Optional filters are left out rather than sent empty. A search for "plan" in the trash
    // without a folder sends sort, query and trashed=true, in that order. An empty search text is
    // dropped, but a folder id that is present is sent even if it is empty.
    QueryItems items;
    if (folderId)
        items.append({QStringLiteral("folderId"), *folderId});
    items.append({QStringLiteral("sort"), sortModeName(sort)});
    if (query && !query->isEmpty())
        items.append({QStringLiteral("query"), *query});
    if (trashed)
        items.append({QStringLiteral("trashed"), QStringLiteral("true")});
    const auto response = co_await m_transport->send("GET", QStringLiteral("/v1/meetings"), items);
    // A list can be large, so it is read straight from the text. The second reader uses an empty
    // path, which makes its errors name elements as "[0]", "[1]" and so on.
    co_return readText(response, &Meeting::listFromJsonBytes,
                       [](const Json& json) { return readList<Meeting>(json, QString()); });
}

QCoro::Task<QList<Meeting>> VorlenApiClient::listMeetings(bool trashed)
{
    // Not a coroutine itself: it hands on the task of the full overload, with no folder, no search
    // text and sorting by date.
    return listMeetings(trashed, std::nullopt, std::nullopt, SortMode::date);
}

QCoro::Task<Meeting> VorlenApiClient::createMeeting(QString displayName, std::optional<QString> folderId,
                                                    bool includeCamera, bool includeSystemAudio)
{
    // folderId is sent as an explicit null when none is given, not left out. Both branches are
    // wrapped in Json because the conditional operator needs one common type.
    const Json body = {{"displayName", utf8(displayName)},
                       {"folderId", folderId ? Json(utf8(*folderId)) : Json(nullptr)},
                       {"includeCamera", includeCamera},
                       {"includeSystemAudio", includeSystemAudio}};
    const auto response =
        co_await mapped(m_transport->send("POST", QStringLiteral("/v1/meetings"), {}, dump(body)));
    co_return readRecord<Meeting>(response);
}

QCoro::Task<MeetingBundle> VorlenApiClient::getMeeting(QString meetingId, std::optional<QString> locale)
{
    QueryItems items;
    if (locale)
        items.append({QStringLiteral("locale"), *locale});
    const auto response = co_await m_transport->send("GET", meetingPath(meetingId), items);
    co_return readBundle(response);
}

QCoro::Task<Meeting> VorlenApiClient::updateMeeting(QString meetingId, std::optional<QString> displayName,
                                                    std::optional<QString> folderId, bool clearFolder)
{
    // Starts as an object because a default Json is null: with nothing to change, the body must be
    // {} and not null. Only the fields that were given get a key.
    Json body = Json::object();
    if (displayName)
        body["displayName"] = utf8(*displayName);
    // Clearing wins over a folder id given at the same time and sends null. With neither, the key
    // is absent, which keeps "no change" distinct from "no folder".
    if (clearFolder)
        body["folderId"] = nullptr;
    else if (folderId)
        body["folderId"] = utf8(*folderId);
    const auto response = co_await m_transport->send("PATCH", meetingPath(meetingId), {}, dump(body));
    co_return readRecord<Meeting>(response);
}

QCoro::Task<void> VorlenApiClient::trashMeeting(QString meetingId)
{
    // A DELETE without a query moves the meeting to the trash; permanentlyDeleteMeeting() uses the
    // same address and differs only in its permanent=true item.
    co_await m_transport->send("DELETE", meetingPath(meetingId));
}

QCoro::Task<void> VorlenApiClient::deleteMeeting(QString meetingId)
{
    // Another name for trashMeeting(), so a meeting deleted this way can still be brought back
    // with restoreMeeting().
    return trashMeeting(std::move(meetingId));
}

QCoro::Task<void> VorlenApiClient::permanentlyDeleteMeeting(QString meetingId)
{
    const QueryItems query = {{QStringLiteral("permanent"), QStringLiteral("true")}};
    co_await m_transport->send("DELETE", meetingPath(meetingId), query);
}

QCoro::Task<Meeting> VorlenApiClient::restoreMeeting(QString meetingId)
{
    const auto response =
        co_await m_transport->send("POST", meetingPath(meetingId, QStringLiteral("/restore")));
    co_return readRecord<Meeting>(response);
}

QCoro::Task<ProcessingStartResult> VorlenApiClient::startProcessing(QString meetingId)
{
    const auto response =
        co_await mapped(m_transport->send("POST", meetingPath(meetingId, QStringLiteral("/process"))));
    co_return readRecord<ProcessingStartResult>(response);
}

QCoro::Task<void> VorlenApiClient::uploadMedia(QString filePath, QString fileName, MediaKind kind,
                                               QString meetingId, QString contentType)
{
    // Checked before the file is opened, so a refusal leaves nothing to close. The text goes into
    // the file part's header further down, which is why it must parse as a media type.
    if (!isValidMediaType(contentType))
        throw VorlenApiException(Kind::invalidRequest,
                                 QStringLiteral("Invalid content type: %1").arg(contentType));
    // Opened as it is: a link put in a recording's place, a device or another user's file is
    // refused, never read.
    const int fd = ::open(QFile::encodeName(filePath).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        // Copied at once, because building the message makes calls that may change errno.
        const int error = errno;
        throw VorlenApiException(
            Kind::invalidRequest,
            QStringLiteral("Cannot read %1: %2").arg(filePath, QString::fromLocal8Bit(std::strerror(error))));
    }
    struct stat info = {};
    // Asks the open descriptor and not the path, so the answer is about the very file that will be
    // read, even if the path is replaced in the meantime.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != ::geteuid()) {
        ::close(fd);
        throw VorlenApiException(Kind::invalidRequest,
                                 QStringLiteral("Cannot read %1: not a file of this user").arg(filePath));
    }
    auto file = std::make_unique<QFile>();
    // Once this succeeds, the QFile closes the descriptor. Up to here each failure has to close it
    // by hand.
    if (!file->open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        throw VorlenApiException(Kind::invalidRequest,
                                 QStringLiteral("Cannot read %1: %2").arg(filePath, file->errorString()));
    }

    auto* multipart = new QHttpMultiPart(QHttpMultiPart::FormDataType);
    QHttpPart kindPart;
    kindPart.setHeader(QNetworkRequest::ContentDispositionHeader,
                       QByteArrayLiteral("form-data; name=\"kind\""));
    kindPart.setBody(mediaKindName(kind).toUtf8());
    QHttpPart filePart;
    filePart.setHeader(QNetworkRequest::ContentDispositionHeader,
                       QByteArrayLiteral("form-data; name=\"file\"; filename=") + quotedFileName(fileName));
    filePart.setHeader(QNetworkRequest::ContentTypeHeader, contentType.toUtf8());
    filePart.setBodyDevice(file.get());
    // setBodyDevice() does not take ownership, yet the device must stay open until the body has
    // been sent. As a child of the multipart, the file lives exactly as long as the body that
    // reads from it, and postMultipart() takes over both.
    file.release()->setParent(multipart);
    multipart->append(kindPart);
    multipart->append(filePart);
    co_await mapped(m_transport->postMultipart(meetingPath(meetingId, QStringLiteral("/media")), multipart));
}

QCoro::Task<DownloadedMedia> VorlenApiClient::downloadMedia(QString meetingId, MediaKind kind)
{
    // Holds the whole recording in memory; downloadMediaToFile() is the variant whose memory use
    // stays bounded.
    auto response = co_await mapped(m_transport->download(mediaPath(meetingId, kind)));
    if (response.hasContentType && hasSeveralMediaTypes(response.contentType))
        throw repeatedContentType(response.status);
    DownloadedMedia media;
    media.bytes = std::move(response.body);
    // Without the header contentType keeps its default, so the caller can tell that the server
    // named no type.
    if (response.hasContentType)
        media.contentType = QString::fromLatin1(response.contentType);
    co_return media;
}

QCoro::Task<DownloadedMediaFile> VorlenApiClient::downloadMediaToFile(QString meetingId, MediaKind kind,
                                                                      QString folder, QString baseName,
                                                                      QString fallbackExtension,
                                                                      std::function<bool()> stillWanted)
{
    // baseName alone starts the temporary file's name and, with an extension, forms the final one,
    // so both forms are checked before either becomes a path in `folder`.
    if (!isPlainFileName(baseName) || !isPlainFileName(baseName + fallbackExtension))
        throw VorlenApiException(
            Kind::invalidRequest,
            QStringLiteral("Not a usable file name: %1").arg(baseName + fallbackExtension));
    // A folder that could not take even a small file is not worth asking the server for one.
    const qint64 available = m_freeSpace(folder);
    // The reserve is 32 MiB. A folder with 20 MiB free is refused here, while -1 (unknown) goes
    // on. With 100 MiB free the request is made, and an announced body of up to 68 MiB is accepted
    // when its headers arrive.
    if (available >= 0 && available < MediaFileDownload::kReserveBytes)
        throw noSpaceIn(folder);
    // Created before the request, so a folder that cannot be written to fails without any traffic.
    // stillWanted is copied, not moved, because it is asked once more after the transfer.
    auto download = std::make_unique<MediaFileDownload>(folder, baseName, stillWanted, m_freeSpace);
    std::unique_ptr<QNetworkReply, ReplyDeleter> reply(m_transport->startGet(mediaPath(meetingId, kind)));
    // Qt stops reading the socket when this much is waiting: memory stays bounded however
    // large the file.
    reply->setReadBufferSize(kMediaReadBufferBytes);
    // The reply owns it from here, so that a reply torn down early takes the temporary file along.
    MediaFileDownload* body = download.release();
    // Has to happen before the co_await: control has not returned to the event loop since
    // startGet(), so no data can have been delivered unnoticed.
    body->attach(reply.get());
    co_await reply.get();
    // Bytes may still be waiting in the reply when it finishes. They must be taken before the
    // checks below, since reading them can itself set the no-space, write-failure or abandoned
    // state and completes the size and the first bytes.
    body->drain();

    DownloadedMediaFile result;
    try {
        // Local causes come first because they abort the reply, which would otherwise be reported
        // as a network failure. No space goes before the write failure because a disk that fills
        // while writing sets both, and the more specific error should win.
        if (body->noSpace())
            throw noSpaceIn(folder);
        if (!body->writeFailure().isEmpty())
            throw VorlenApiException(Kind::invalidRequest, body->writeFailure());
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (body->repeatedContentType())
            throw repeatedContentType(status);
        // Asked again here because the last chunk may have arrived before the caller changed its
        // mind; a download no longer wanted must not replace the file under the final name.
        if (body->abandoned() || (stillWanted && !stillWanted()))
            throw VorlenApiException(Kind::cancelled, QStringLiteral("The download was cancelled."));
        try {
            HttpTransport::throwIfFailed(*reply, status, body->errorBody(), body->size());
        } catch (const VorlenApiException& failure) {
            // The same translation as in mapped(), done by hand because startGet() yields a reply
            // and not a task that could be wrapped.
            throw VorlenApiException::fromTransportError(failure);
        }
        // A body that never arrived (no readyRead) leaves the header unchecked.
        if (reply->hasRawHeader("Content-Type")) {
            const QByteArray type = reply->rawHeader("Content-Type");
            if (hasSeveralMediaTypes(type))
                throw repeatedContentType(status);
            result.contentType = QString::fromLatin1(type);
        }
        QString extension = suggestedMediaExtension(result.contentType, body->firstBytes());
        // The extension is appended directly, so the fallback must bring its own dot: "m1-system"
        // with ".ogg" becomes "m1-system.ogg" when neither the content type nor the first bytes
        // suggest anything.
        if (extension.isEmpty())
            extension = fallbackExtension;
        result.path = QDir(folder).filePath(baseName + extension);
        result.size = body->size();
        // Last step on purpose: the result is already filled in, so the file appears under its
        // final name only after the other steps have succeeded.
        body->commit(result.path);
    } catch (...) {
        // Removes the temporary file now instead of when the event loop gets round to deleting the
        // reply. After a failed commit() this does nothing, as the file is already gone.
        body->discard();
        throw;
    }
    co_return result;
}

QCoro::Task<MeetingBundle> VorlenApiClient::renameSpeaker(QString meetingId, QString displayName,
                                                          QString speakerId)
{
    const Json body = {{"speakerId", utf8(speakerId)}, {"displayName", utf8(displayName)}};
    const auto response = co_await m_transport->send(
        "PATCH", meetingPath(meetingId, QStringLiteral("/speakers")), {}, dump(body));
    co_return readBundle(response);
}

QCoro::Task<MeetingBundle> VorlenApiClient::translateMeeting(QString meetingId, QString locale)
{
    const Json body = {{"locale", utf8(locale)}};
    const auto response = co_await m_transport->send(
        "POST", meetingPath(meetingId, QStringLiteral("/translate")), {}, dump(body));
    co_return readBundle(response);
}

QCoro::Task<SegmentTranslation> VorlenApiClient::translateSegment(QString meetingId, QString locale,
                                                                  QString segmentId)
{
    const Json body = {{"segmentId", utf8(segmentId)}, {"locale", utf8(locale)}};
    const auto response = co_await m_transport->send(
        "POST", meetingPath(meetingId, QStringLiteral("/translate/segment")), {}, dump(body));
    co_return readRecord<SegmentTranslation>(response);
}

QCoro::Task<QList<ChatMessage>> VorlenApiClient::askMeeting(QString meetingId, QString question)
{
    const Json body = {{"question", utf8(question)}};
    const auto response =
        co_await m_transport->send("POST", meetingPath(meetingId, QStringLiteral("/ask")), {}, dump(body));
    co_return readBody(response, [](const Json& answer) {
        requireObject(answer);
        const auto chat = answer.find("chat");
        // A missing "chat" is an error here, unlike the counts of the sync operations, because an
        // answer without the conversation has nothing to show. An empty array is accepted and
        // gives an empty list.
        if (chat == answer.end())
            throw JsonTypeError(QStringLiteral("chat"), QStringLiteral("an array"),
                                QStringLiteral("nothing"));
        return readList<ChatMessage>(*chat, QStringLiteral("chat"));
    });
}

QCoro::Task<void> VorlenApiClient::emailMeeting(QString meetingId)
{
    const auto response =
        co_await m_transport->send("POST", meetingPath(meetingId, QStringLiteral("/email")));
    // The object's content is ignored; a body of another kind makes the call fail even though the
    // request itself succeeded.
    readObject(response);
}

// ---- Cues ----

QCoro::Task<QList<MeetingCue>> VorlenApiClient::listMeetingCues(QString meetingId)
{
    const auto response =
        co_await mapped(m_transport->send("GET", meetingPath(meetingId, QStringLiteral("/cues"))));
    co_return readList<MeetingCue>(response);
}

QCoro::Task<MeetingCue> VorlenApiClient::createMeetingCue(QString meetingId, MeetingCueKind kind,
                                                          qint64 positionMs, std::optional<QString> text)
{
    Json body = {{"positionMs", positionMs}, {"kind", utf8(meetingCueKindName(kind))}};
    // The key is left out when no text is given, while an empty text that is present is sent as
    // "".
    if (text)
        body["text"] = utf8(*text);
    const auto response = co_await mapped(
        m_transport->send("POST", meetingPath(meetingId, QStringLiteral("/cues")), {}, dump(body)));
    co_return readRecord<MeetingCue>(response);
}

QCoro::Task<void> VorlenApiClient::deleteMeetingCue(QString meetingId, QString cueId)
{
    // The cue id is encoded here because meetingPath() encodes only the meeting id.
    co_await mapped(m_transport->send(
        "DELETE",
        meetingPath(meetingId, QStringLiteral("/cues/") + HttpTransport::encodePathSegment(cueId))));
}

// ---- Folders ----

QCoro::Task<QList<Folder>> VorlenApiClient::listFolders()
{
    const auto response = co_await m_transport->send("GET", QStringLiteral("/v1/folders"));
    co_return readList<Folder>(response);
}

QCoro::Task<Folder> VorlenApiClient::createFolder(QString name, std::optional<QString> parentId)
{
    // Without a parent an explicit null is sent, in the same way as createMeeting() sends a
    // missing folder.
    const Json body = {{"name", utf8(name)}, {"parentId", parentId ? Json(utf8(*parentId)) : Json(nullptr)}};
    const auto response = co_await m_transport->send("POST", QStringLiteral("/v1/folders"), {}, dump(body));
    co_return readRecord<Folder>(response);
}

QCoro::Task<Folder> VorlenApiClient::updateFolder(QString folderId, QString name)
{
    const Json body = {{"name", utf8(name)}};
    const auto response = co_await m_transport->send(
        "PATCH", QStringLiteral("/v1/folders/") + HttpTransport::encodePathSegment(folderId), {}, dump(body));
    co_return readRecord<Folder>(response);
}

QCoro::Task<void> VorlenApiClient::deleteFolder(QString folderId)
{
    // Like the other folder operations, this one is not mapped, so its failures arrive in the
    // transport's wording. The answer's body is not read.
    co_await m_transport->send("DELETE",
                               QStringLiteral("/v1/folders/") + HttpTransport::encodePathSegment(folderId));
}

// ---- Team and plan ----

QCoro::Task<QList<TeamMember>> VorlenApiClient::listTeamMembers()
{
    const auto response = co_await mapped(m_transport->send("GET", QStringLiteral("/v1/team/members")));
    // A body that is not an array, or one with a member that does not fit, fails as a whole with a
    // bad-body error.
    co_return readList<TeamMember>(response);
}

QCoro::Task<TeamMember> VorlenApiClient::createTeamMember(QString email, QString name, QString password)
{
    const Json body = {{"email", utf8(email)}, {"password", utf8(password)}, {"name", utf8(name)}};
    const auto response =
        co_await mapped(m_transport->send("POST", QStringLiteral("/v1/team/members"), {}, dump(body)));
    co_return readRecord<TeamMember>(response);
}

QCoro::Task<AccountUsage> VorlenApiClient::getAccountUsage()
{
    // Mapped like the team operations above, so a failure can go to the screen as it is.
    const auto response = co_await mapped(m_transport->send("GET", QStringLiteral("/v1/account/usage")));
    co_return readRecord<AccountUsage>(response);
}

} // namespace vorlen
