/*
 * Turns the record of a take into JSON and back. Writing leaves out optional texts that are not
 * set; reading takes a missing or null one as none. fromJson() fills a local take and returns it
 * only after the types, the state and the file names have passed, so a caller never gets a
 * half-read record. One table of state words serves both directions.
 */
#include "vorlen_client/services/recording/local_take.h"

#include "vorlen_media/private_recording_files.h"

#include <QJsonValue>
#include <array>
#include <utility>

namespace vorlen {

namespace {

// These words are stored in records on disk: after renaming one, fromJson() refuses the records
// that hold the old word. A new state needs a row here, or toJson() writes no state and the record
// cannot be read back.
constexpr std::array<std::pair<LocalTakeState, const char*>, 5> kStates{{
    {LocalTakeState::recording, "recording"},
    {LocalTakeState::finished, "finished"},
    {LocalTakeState::waiting, "waiting"},
    {LocalTakeState::interrupted, "interrupted"},
    {LocalTakeState::rejected, "rejected"},
}};

void putOptional(QJsonObject& json, const char* key, const std::optional<QString>& value)
{
    if (value)
        json.insert(QLatin1String(key), *value);
}

// Absent is none; present must be a string.
bool readOptional(const QJsonObject& json, const char* key, std::optional<QString>& out)
{
    const QJsonValue value = json.value(QLatin1String(key));
    if (value.isUndefined() || value.isNull())
        return true;
    if (!value.isString())
        return false;
    out = value.toString();
    return true;
}

// An absent name passes; a present one must be a plain file name.
bool isOwnFileName(const std::optional<QString>& name)
{
    return !name || isPlainFileName(*name);
}

} // namespace

QJsonObject LocalTake::toJson() const
{
    QJsonObject json;
    json.insert(QStringLiteral("id"), id);
    putOptional(json, "meetingId", meetingId);
    json.insert(QStringLiteral("name"), name);
    putOptional(json, "folderId", folderId);
    // A double holds whole numbers exactly up to 2^53, about 9.0e15; present-day times in
    // milliseconds are near 1.7e12, so nothing is lost.
    json.insert(QStringLiteral("startedAtMs"), double(startedAtMs));
    json.insert(QStringLiteral("includeCamera"), includeCamera);
    json.insert(QStringLiteral("includeSystemAudio"), includeSystemAudio);
    json.insert(QStringLiteral("micFile"), micFile);
    putOptional(json, "systemAudioFile", systemAudioFile);
    putOptional(json, "cameraFile", cameraFile);
    for (const auto& [value, text] : kStates)
        if (value == state)
            json.insert(QStringLiteral("state"), QLatin1String(text));
    putOptional(json, "rejection", rejection);
    putOptional(json, "userId", userId);
    return json;
}

std::optional<LocalTake> LocalTake::fromJson(const QJsonObject& json)
{
    LocalTake take;
    const QJsonValue id = json.value(QLatin1String("id"));
    const QJsonValue name = json.value(QLatin1String("name"));
    const QJsonValue mic = json.value(QLatin1String("micFile"));
    const QJsonValue started = json.value(QLatin1String("startedAtMs"));
    const QJsonValue state = json.value(QLatin1String("state"));
    if (!id.isString() || !name.isString() || !mic.isString() || !started.isDouble() || !state.isString())
        return std::nullopt;
    take.id = id.toString();
    take.name = name.toString();
    take.micFile = mic.toString();
    take.startedAtMs = qint64(started.toDouble());
    // Unlike the fields checked above, a missing or non-boolean flag does not refuse the record:
    // it reads as false.
    take.includeCamera = json.value(QLatin1String("includeCamera")).toBool();
    take.includeSystemAudio = json.value(QLatin1String("includeSystemAudio")).toBool();
    if (!readOptional(json, "meetingId", take.meetingId) || !readOptional(json, "folderId", take.folderId) ||
        !readOptional(json, "systemAudioFile", take.systemAudioFile) ||
        !readOptional(json, "cameraFile", take.cameraFile) ||
        !readOptional(json, "rejection", take.rejection) || !readOptional(json, "userId", take.userId))
        return std::nullopt;
    // Needed because take.state already has a default: without this flag an unknown word would
    // pass as `recording`.
    bool known = false;
    for (const auto& [value, text] : kStates) {
        if (state.toString() == QLatin1String(text)) {
            take.state = value;
            known = true;
        }
    }
    // A record edited to point outside its folder must not make us upload or delete other files.
    if (!known || !isPlainFileName(take.id) || !isPlainFileName(take.micFile) ||
        !isOwnFileName(take.systemAudioFile) || !isOwnFileName(take.cameraFile))
        return std::nullopt;
    return take;
}

} // namespace vorlen
