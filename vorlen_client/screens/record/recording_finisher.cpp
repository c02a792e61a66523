#include "vorlen_client/screens/record/recording_finisher.h"

#include "vorlen_api_client/media_kind.h"
#include "vorlen_api_client/vorlen_api_client.h"
#include "vorlen_client/framework/owned_task.h"
#include "vorlen_client/framework/task_outcome.h"
#include "vorlen_client/l10n/vorlen_l10n.h"
#include "vorlen_client/library/meeting_actions.h"
#include "vorlen_client/providers/api_client_provider.h"
#include "vorlen_client/services/recording/echo_removal_provider.h"
#include "vorlen_client/services/recording/local_recording_retention.h"
#include "vorlen_client/services/recording/microphone_echo_removal.h"
#include "vorlen_client/services/recording/prepared_upload.h"
#include "vorlen_client/services/recording/recording_failure_messages.h"
#include "vorlen_client/services/recording/recording_upload_preparation.h"
#include "vorlen_media/private_recording_files.h"
#include "vorlen_models/processing_start_result.h"

#include <QCoroTimer>
#include <QFileInfo>
#include <system_error>

namespace vorlen {

namespace {

constexpr int kProcessingAttempts = 3;

bool isFile(const std::optional<QString>& path)
{
    return path && QFileInfo::exists(*path);
}

// Checked again as it is sent, not only when it was found: a kept file swapped for a link or
// another user's file meanwhile is refused (std::system_error), never uploaded.
const QString& ownFile(const QString& path)
{
    checkOwnRecordingFile(path);
    return path;
}

std::optional<QString> keepFile(const std::optional<QString>& path)
{
    if (!path || !QFileInfo(*path).isFile() || QFileInfo(*path).size() == 0)
        return path;
    try {
        return keepRecording(*path);
    } catch (const std::system_error&) {
        return path;
    }
}

} // namespace

RecordingFinisher::RecordingFinisher(ProviderContainer& container, QObject* owner, StageReport report)
    : m_container(container), m_owner(owner), m_report(std::move(report))
{}

void RecordingFinisher::setProcessingRetryDelays(std::chrono::milliseconds first,
                                                 std::chrono::milliseconds second)
{
    m_retryDelays[0] = first;
    m_retryDelays[1] = second;
}

QCoro::Task<void> RecordingFinisher::uploadAndProcess(QString meetingId, TakeFiles files)
{
    VorlenApiClient& api = apiClient(m_container);
    const VorlenL10n texts = l10n();
    const QString micPath = files.micPath.value_or(QString());
    const QString echoFree = co_await removeEcho(micPath, files.systemAudioPath);
    m_report(RecordingStopStage::compressingMicrophone, texts.compressingAudio());
    PreparedUpload mic{};
    try {
        mic = co_await whileAlive(m_owner, prepareMicrophoneUpload(echoFree.isEmpty() ? micPath : echoFree));
    } catch (...) {
        discardEchoRemovedCopy(echoFree);
        throw;
    }
    if (!echoFree.isEmpty() && mic.filePath == echoFree)
        mic.fileName = prepareAudioUpload(micPath, mic.fileName).fileName; // the recording's own name
    m_report(RecordingStopStage::uploadingMicrophone, texts.uploadingAudio());
    // The copy goes whatever the outcome: the recording stays, and a later try removes the echo again.
    const TaskFailure micFailure = co_await failureOf(
        whileAlive(m_owner, api.uploadMedia(mic.filePath, mic.fileName, MediaKind::microphone, meetingId,
                                            mic.contentType)));
    discardEchoRemovedCopy(echoFree);
    micFailure.rethrowIfAny();
    if (isFile(files.systemAudioPath)) {
        m_report(RecordingStopStage::compressingSystem, texts.compressingMeetingAudio());
        const PreparedUpload system =
            co_await whileAlive(m_owner, prepareSystemUpload(ownFile(*files.systemAudioPath)));
        m_report(RecordingStopStage::uploadingSystem, texts.uploadingMeetingAudio());
        co_await whileAlive(m_owner, api.uploadMedia(system.filePath, system.fileName, MediaKind::system,
                                                     meetingId, system.contentType));
    }
    if (isFile(files.cameraPath)) {
        m_report(RecordingStopStage::uploadingVideo, texts.uploadingVideo());
        co_await whileAlive(m_owner,
                            api.uploadMedia(ownFile(*files.cameraPath), QStringLiteral("webcam.mp4"),
                                            MediaKind::webcam, meetingId, QStringLiteral("video/mp4")));
    }
    m_report(RecordingStopStage::startingProcessing, texts.handingToProcessing());
    co_await startProcessingWithRetry(meetingId);
}

QCoro::Task<QString> RecordingFinisher::removeEcho(QString micPath, std::optional<QString> systemAudioPath)
{
    // Only a recording with the meeting audio has the far end's voices to take out.
    if (!isFile(micPath) || !isFile(systemAudioPath) || !m_container.read(echoRemovalProvider).isEnabled())
        co_return QString();
    m_report(RecordingStopStage::compressingMicrophone, l10n().removingEcho());
    const QString copy =
        co_await whileAlive(m_owner, removeMicrophoneEcho(m_owner, micPath, *systemAudioPath));
    co_return copy;
}

QCoro::Task<void> RecordingFinisher::startProcessingWithRetry(QString meetingId)
{
    for (int attempt = 1; attempt <= kProcessingAttempts; ++attempt) {
        const TaskFailure failure =
            co_await whileAlive(m_owner, failureOf(meeting_actions::startProcessing(m_container, meetingId)));
        if (!failure)
            co_return;
        if (attempt == kProcessingAttempts)
            failure.rethrowIfAny();
        m_report(RecordingStopStage::startingProcessing, l10n().retryingTranscription());
        co_await whileAlive(m_owner, QCoro::sleepFor(m_retryDelays[attempt - 1]));
    }
}

TakeFiles RecordingFinisher::keep(const TakeFiles& files, QStringList* kept)
{
    TakeFiles result;
    const auto keepOne = [kept](const std::optional<QString>& path) {
        const std::optional<QString> moved = keepFile(path);
        if (kept && moved && moved != path)
            *kept << *moved;
        return moved;
    };
    result.micPath = keepOne(files.micPath);
    result.systemAudioPath = keepOne(files.systemAudioPath);
    result.cameraPath = keepOne(files.cameraPath);
    return result;
}

QString RecordingFinisher::failureText(std::exception_ptr error, const std::optional<QString>& localPath,
                                       const std::optional<QString>& meetingId, RecordingStopStage stage)
{
    return formatRecordingFailure(std::move(error), localPath, meetingId, stage);
}

} // namespace vorlen
