#pragma once

#include "vorlen_api_client/media_kind.h"
#include "vorlen_client/screens/record/take_files.h"
#include "vorlen_client/services/recording/prepared_upload.h"
#include "vorlen_client/services/recording/recording_stop_stage.h"

#include <QCoro/QCoroFwd>
#include <QString>
#include <QStringList>
#include <chrono>
#include <exception>
#include <functional>
#include <optional>

class QObject;

namespace vorlen {

class ProviderContainer;
struct UploadCompression;

// The finishing steps over the files of one take: the uploads in order (microphone, meeting
// audio, video), the hand-over for processing with its retries, keeping the files out of
// retention when something failed, and the text that says what failed. Each step waits on behalf
// of the owner: the owner's end ends the finish at the next step.
class RecordingFinisher
{
public:
    // A stage reached, with its status text; the retry notice comes with the same stage.
    using StageReport = std::function<void(RecordingStopStage, const QString&)>;

    RecordingFinisher(ProviderContainer& container, QObject* owner, StageReport report);

    void setProcessingRetryDelays(std::chrono::milliseconds first, std::chrono::milliseconds second);

    // Uploads what exists of `files` to `meetingId` and starts its processing.
    QCoro::Task<void> uploadAndProcess(QString meetingId, TakeFiles files);

    // Moves the finished files into the kept folder, out of retention's reach until uploaded;
    // the files where they now lie. Paths that moved are added to `kept`.
    static TakeFiles keep(const TakeFiles& files, QStringList* kept = nullptr);
    // The "Meeting not finished" text for a failure at `stage`.
    static QString failureText(std::exception_ptr error, const std::optional<QString>& localPath,
                               const std::optional<QString>& meetingId, RecordingStopStage stage);

private:
    // Reports the compressing stage and reads how the track is to be prepared.
    UploadCompression compression(RecordingStopStage stage, const QString& text);
    // Uploads one prepared track, then drops its compressed copy, whether or not it went.
    QCoro::Task<void> upload(QString meetingId, PreparedUpload prepared, QString masterPath, MediaKind kind,
                             RecordingStopStage stage, QString text);
    // The microphone track's echo-free copy when the setting asks for one and the meeting audio
    // was recorded; empty otherwise or when the pass failed.
    QCoro::Task<QString> removeEcho(QString micPath, std::optional<QString> systemAudioPath);
    QCoro::Task<void> startProcessingWithRetry(QString meetingId);

    ProviderContainer& m_container;
    QObject* m_owner;
    StageReport m_report;
    std::chrono::milliseconds m_retryDelays[2] = {std::chrono::seconds(2), std::chrono::seconds(4)};
};

} // namespace vorlen
