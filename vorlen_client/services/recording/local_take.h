#pragma once

#include <QJsonObject>
#include <QString>
#include <optional>

namespace vorlen {

// Where a take stands on this computer.
enum class LocalTakeState {
    recording,   // its sources may still be writing; a take found so at start was interrupted
    finished,    // stopped cleanly and uploaded, or kept for its meeting's "Upload saved recording"
    waiting,     // in the upload queue, uploaded as soon as the server answers
    interrupted, // the app ended while it recorded; uploaded only when the person asks
    rejected,    // the server refused it; not retried until the person asks
};

// The record of one take, kept on disk beside its files: enough to create its meeting and upload
// it later, without the recording screen. Files are named relative to the record's folder, so the
// take can move as a whole.
struct LocalTake
{
    // Names the take's files: the meeting id, or a local id while no meeting exists.
    QString id;
    std::optional<QString> meetingId;
    QString name;
    std::optional<QString> folderId;
    qint64 startedAtMs = 0;
    bool includeCamera = false;
    bool includeSystemAudio = false;
    QString micFile;
    std::optional<QString> systemAudioFile;
    std::optional<QString> cameraFile;
    LocalTakeState state = LocalTakeState::recording;
    // Why the server refused it, as the server said.
    std::optional<QString> rejection;
    // The account it was recorded for: it goes to that account's server space only.
    std::optional<QString> userId;

    QJsonObject toJson() const;
    // None for anything that is not such a record, or whose file names leave their folder.
    static std::optional<LocalTake> fromJson(const QJsonObject& json);

    friend bool operator==(const LocalTake&, const LocalTake&) = default;
};

} // namespace vorlen
