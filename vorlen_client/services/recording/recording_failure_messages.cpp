/*
 * Turns an exception and the stage it interrupted into the paragraphs of one message. describe()
 * reduces the exception to a readable detail, its raw text and a network flag; recoveryHint() then
 * picks a single piece of advice from these and the stage. formatRecordingFailure() joins both
 * with the identifiers it was given. Nothing here keeps state between calls.
 */
#include "vorlen_client/services/recording/recording_failure_messages.h"

#include "vorlen_api_client/vorlen_api_exception.h"
#include "vorlen_client/framework/failure_text.h"
#include "vorlen_client/utils/timeout_error.h"

#include <QStringList>

namespace vorlen {

namespace {

const QString kConnectionHint = QStringLiteral(
    "Check your internet connection and try again from the meeting list once you are back online.");

struct Described
{
    // Shown to the user, while `text` is only searched for clue words; the two differ for timeouts
    // alone.
    QString detail;
    QString text; // the error's text form
    // Whether the network is to blame: known from the kind of an API failure, guessed from the
    // words of a failure that carries no kind.
    bool networkFailure = false;
};

// Matches parts of words in either case: "WebSocket closed" counts through "socket".
bool mentionsNetwork(const QString& text)
{
    const QString lower = text.toLower();
    return lower.contains(QLatin1String("socket")) || lower.contains(QLatin1String("network")) ||
           lower.contains(QLatin1String("connection"));
}

Described describe(const std::exception_ptr& error)
{
    try {
        if (error)
            std::rethrow_exception(error);
    } catch (const VorlenApiException& failure) {
        using Kind = VorlenApiException::Kind;
        const bool network = failure.isUnreachable() || failure.kind() == Kind::tls;
        return {failure.message(), failure.message(), network};
    } catch (const TimeoutError& failure) {
        // The words are searched in what() and not in the advice below, which itself contains
        // "network connection" and would flag every timeout.
        const QString text = QString::fromUtf8(failure.what());
        return {QStringLiteral(
                    "The operation timed out. Long meetings need a stable network connection and can take "
                    "several minutes to compress and upload."),
                text, mentionsNetwork(text)};
    } catch (...) {
    }
    // Reached by a null error too, which skips the rethrow, and by exceptions of types not caught
    // by name.
    const QString text = failureText(error);
    return {text, text, mentionsNetwork(text)};
}

// The first matching test wins, so the order sets the priority: an upload that fails with "ffmpeg"
// in its text gets the reinstall advice, and a lost connection while starting the processing gets
// the connection advice.
QString recoveryHint(RecordingStopStage stage, const Described& described)
{
    if (described.text.contains(QLatin1String("ffmpeg"), Qt::CaseInsensitive) ||
        stage == RecordingStopStage::compressingMicrophone)
        return QStringLiteral(
            "If this keeps happening, reinstall Vorlen so the bundled audio tools are present, or "
            "contact support with the meeting ID above.");
    if (stage == RecordingStopStage::uploadingMicrophone || stage == RecordingStopStage::uploadingSystem ||
        stage == RecordingStopStage::uploadingVideo || described.networkFailure)
        return kConnectionHint;
    if (stage == RecordingStopStage::startingProcessing || stage == RecordingStopStage::waitingForProcessing)
        return QStringLiteral("The audio may have uploaded. Open the meeting from the home screen and choose "
                              "Process now if prompted.");
    return QStringLiteral("Try again. If the problem continues, contact support with the meeting ID above.");
}

} // namespace

QString recordingStopStageLabel(RecordingStopStage stage)
{
    switch (stage) {
    case RecordingStopStage::stoppingRecording:
        return QStringLiteral("Stopping recording");
    case RecordingStopStage::compressingMicrophone:
        return QStringLiteral("Compressing microphone audio");
    case RecordingStopStage::uploadingMicrophone:
        return QStringLiteral("Uploading microphone audio");
    case RecordingStopStage::compressingSystem:
        return QStringLiteral("Compressing meeting audio");
    case RecordingStopStage::uploadingSystem:
        return QStringLiteral("Uploading meeting audio");
    case RecordingStopStage::uploadingVideo:
        return QStringLiteral("Uploading video");
    case RecordingStopStage::startingProcessing:
        return QStringLiteral("Starting transcription");
    case RecordingStopStage::waitingForProcessing:
        return QStringLiteral("Waiting for transcription");
    }
    // The switch has no default label, so a compiler can warn when a new stage lacks a case; a
    // value outside the enum yields an empty label.
    return {};
}

QString formatRecordingFailure(std::exception_ptr error, const std::optional<QString>& localPath,
                               const std::optional<QString>& meetingId, RecordingStopStage stage)
{
    const Described described = describe(error);
    QStringList paragraphs;
    paragraphs
        << QStringLiteral("Meeting could not be finished during %1.").arg(recordingStopStageLabel(stage));
    paragraphs << described.detail;
    // An absent and an empty id are treated alike, so no bare "Meeting ID: " paragraph appears.
    if (meetingId && !meetingId->isEmpty())
        paragraphs << QStringLiteral("Meeting ID: ") + *meetingId;
    if (localPath && !localPath->isEmpty()) {
        paragraphs << QStringLiteral("Local recording: ") + *localPath;
        paragraphs << QStringLiteral(
            "Your recording may still be on this device. Do not delete the file until it is uploaded.");
    }
    // Kept last, since some hints point to the meeting ID "above".
    paragraphs << recoveryHint(stage, described);
    return paragraphs.join(QStringLiteral("\n\n"));
}

} // namespace vorlen
