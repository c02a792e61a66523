/*
 * Takes the files of one take through echo removal, compression, upload and the start of
 * processing, as a chain of coroutines that act for the owner. uploadAndProcess sets the order,
 * and each stage is reported before its work begins. Copies made along the way are temporary: a
 * failure is held as a value until the copy is dropped and rethrown after that, so the recordings
 * stay in place for another run. keep is separate from this flow and only moves recordings to
 * where retention does not reach them.
 */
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
#include "vorlen_client/services/recording/upload_compression.h"
#include "vorlen_client/services/recording/upload_compression_provider.h"
#include "vorlen_media/private_recording_files.h"
#include "vorlen_models/processing_start_result.h"

#include <QCoroSignal>
#include <QCoroTimer>
#include <QFileInfo>
#include <QPointer>
#include <system_error>

namespace vorlen {

namespace {

// One more than the entries of m_retryDelays, since a pause follows each failed attempt but the
// last. Raising it needs a longer array too.
constexpr int kProcessingAttempts = 3;

// An absent path and a path with nothing at it count the same, so the callers skip that source
// instead of failing.
bool isFile(const std::optional<QString>& path)
{
    return path && QFileInfo::exists(*path);
}

// Checked again as it is sent, not only when it was found: a kept file swapped for a link or
// another user's file meanwhile is refused (std::system_error), never uploaded.
const QString& ownFile(const QString& path)
{
    checkOwnRecordingFile(path);
    // Handing back the same reference lets the check sit inside the argument it guards.
    return path;
}

// A path that is absent, not a regular file or empty comes back unchanged, and so does one whose
// move throws std::system_error. The caller can tell a move only by comparing the result with what
// it passed.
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

QCoro::Task<void> choiceLoaded(const StoredChoice* choice)
{
    // The signal is awaited only while the choice is still loading: one that had already fired
    // would not come again, and the wait would not end.
    if (!choice->isLoaded())
        co_await qCoro(choice, &StoredChoice::loaded);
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

// Nothing here remembers which files already went: a failure ends the sequence before processing,
// and a second call uploads again from the microphone on.
QCoro::Task<void> RecordingFinisher::uploadAndProcess(QString meetingId, TakeFiles files)
{
    const VorlenL10n texts = l10n();
    // The choice stored in an earlier run is read on a later turn of the event loop: a first
    // finish right after start must wait for it, not take the default.
    UploadCompressionSetting& setting = m_container.read(uploadCompressionProvider);
    if (!setting.isLoaded())
        co_await whileAlive(m_owner, choiceLoaded(&setting));
    const QString micPath = files.micPath.value_or(QString());
    const QString echoFree = co_await removeEcho(micPath, files.systemAudioPath);
    // An empty result covers both a pass that was not wanted and one that made no copy; either way
    // the recording itself is sent.
    const QString micSource = echoFree.isEmpty() ? micPath : echoFree;
    // Named before they are awaited: GCC 12 mishandles temporaries holding lambdas in co_await.
    auto preparingMic = prepareMicrophoneUpload(
        micSource, compression(RecordingStopStage::compressingMicrophone, texts.compressingAudio()));
    PreparedUpload mic{};
    try {
        mic = co_await whileAlive(m_owner, std::move(preparingMic));
    } catch (...) {
        // A throw from the preparation skips the discard further down, so the copy is dropped here
        // before the exception goes on.
        discardEchoRemovedCopy(echoFree);
        throw;
    }
    // Equal paths mean that the echo-free copy itself is sent, with no compressed file in between.
    // Its name would then come from the temporary file, so it is derived from the recording
    // instead.
    if (!echoFree.isEmpty() && mic.filePath == echoFree)
        mic.fileName = prepareAudioUpload(micPath, mic.fileName).fileName; // the recording's own name
    // The echo-free copy goes whatever the outcome: the recording stays, and a later try removes
    // the echo again.
    auto uploadingMic = upload(meetingId, mic, micSource, MediaKind::microphone,
                               RecordingStopStage::uploadingMicrophone, texts.uploadingAudio());
    // The echo-free copy may be the very file being sent, so it can go only once the upload has
    // ended. Holding the failure as a value lets the discard run on both outcomes.
    const TaskFailure micFailure = co_await failureOf(std::move(uploadingMic));
    discardEchoRemovedCopy(echoFree);
    micFailure.rethrowIfAny();
    if (isFile(files.systemAudioPath)) {
        // Checked before the preparation reads the file. A throw here ends the sequence with the
        // microphone track already uploaded.
        const QString systemPath = ownFile(*files.systemAudioPath);
        auto preparingSystem = prepareSystemUpload(
            systemPath, compression(RecordingStopStage::compressingSystem, texts.compressingMeetingAudio()));
        const PreparedUpload system = co_await whileAlive(m_owner, std::move(preparingSystem));
        co_await upload(meetingId, system, systemPath, MediaKind::system, RecordingStopStage::uploadingSystem,
                        texts.uploadingMeetingAudio());
    }
    // The video is sent as recorded, with no preparation and so no copy to drop afterwards.
    if (isFile(files.cameraPath)) {
        m_report(RecordingStopStage::uploadingVideo, texts.uploadingVideo());
        co_await whileAlive(m_owner,
                            apiClient(m_container)
                                .uploadMedia(ownFile(*files.cameraPath), QStringLiteral("webcam.mp4"),
                                             MediaKind::webcam, meetingId, QStringLiteral("video/mp4")));
    }
    m_report(RecordingStopStage::startingProcessing, texts.handingToProcessing());
    co_await startProcessingWithRetry(meetingId);
}

// Relies on uploadAndProcess having waited for the stored choice. The setting is read anew for
// each track, so a change made while the microphone is sent counts for the meeting audio.
UploadCompression RecordingFinisher::compression(RecordingStopStage stage, const QString& text)
{
    m_report(stage, text);
    const UploadCompressionSetting& setting = m_container.read(uploadCompressionProvider);
    UploadCompression compression;
    compression.enabled = setting.isEnabled();
    compression.encoder = setting.encoder();
    // The report may outlive the owner's flow only as a copy; it runs on the owner's thread.
    compression.progress = [report = m_report, stage, text, owner = QPointer<QObject>(m_owner)](double done) {
        // The fraction is cut, not rounded: 0.5 reports 50 and 0.999 reports 99. A value of 1.0 is
        // not reported, as the uploading stage follows with its own text.
        if (owner && done < 1.0)
            report(stage, l10n().stageProgress(text, static_cast<int>(done * 100)));
    };
    // Holds a guarded pointer to the owner and not the finisher, so it can still be called after
    // either is gone.
    compression.wanted = [owner = QPointer<QObject>(m_owner)] { return !owner.isNull(); };
    return compression;
}

// The parameters are taken by value because the coroutine reads them after suspending, when the
// caller's objects may be gone. For the microphone, masterPath is the echo-free copy if there is
// one, and uploadAndProcess drops that itself.
QCoro::Task<void> RecordingFinisher::upload(QString meetingId, PreparedUpload prepared, QString masterPath,
                                            MediaKind kind, RecordingStopStage stage, QString text)
{
    m_report(stage, text);
    // The copy goes whatever the outcome: the master stays, and a later try compresses again.
    const TaskFailure failure =
        co_await failureOf(whileAlive(m_owner, apiClient(m_container)
                                                   .uploadMedia(prepared.filePath, prepared.fileName, kind,
                                                                meetingId, prepared.contentType)));
    discardPreparedCopy(prepared, masterPath);
    failure.rethrowIfAny();
}

QCoro::Task<QString> RecordingFinisher::removeEcho(QString micPath, std::optional<QString> systemAudioPath)
{
    // Only a recording with the meeting audio has the far end's voices to take out.
    if (!isFile(micPath) || !isFile(systemAudioPath) || !m_container.read(echoRemovalProvider).isEnabled())
        co_return QString();
    // Echo removal shares the compressing stage of the microphone; only the text tells the two
    // apart.
    m_report(RecordingStopStage::compressingMicrophone, l10n().removingEcho());
    const QString copy =
        co_await whileAlive(m_owner, removeMicrophoneEcho(m_owner, micPath, *systemAudioPath));
    co_return copy;
}

// With the default delays, a first failure waits 2 s, a second waits 4 s, and a third is rethrown
// to the caller.
QCoro::Task<void> RecordingFinisher::startProcessingWithRetry(QString meetingId)
{
    for (int attempt = 1; attempt <= kProcessingAttempts; ++attempt) {
        // whileAlive stands outside failureOf here, so the owner's end leaves the loop at once and
        // is not counted as a failed attempt.
        const TaskFailure failure =
            co_await whileAlive(m_owner, failureOf(meeting_actions::startProcessing(m_container, meetingId)));
        if (!failure)
            co_return;
        if (attempt == kProcessingAttempts)
            failure.rethrowIfAny();
        m_report(RecordingStopStage::startingProcessing, l10n().retryingTranscription());
        // Attempts count from 1 and delays from 0. The last attempt has left the loop by now, so
        // the index stays at 0 or 1.
        co_await whileAlive(m_owner, QCoro::sleepFor(m_retryDelays[attempt - 1]));
    }
}

TakeFiles RecordingFinisher::keep(const TakeFiles& files, QStringList* kept)
{
    TakeFiles result;
    const auto keepOne = [kept](const std::optional<QString>& path) {
        const std::optional<QString> moved = keepFile(path);
        // Only a path that changed is listed, so a file left in place is not announced as kept.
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
