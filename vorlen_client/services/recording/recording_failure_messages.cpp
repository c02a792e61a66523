#include "vorlen_client/services/recording/recording_failure_messages.h"

#include "vorlen_api_client/vorlen_api_exception.h"
#include "vorlen_client/utils/state_error.h"
#include "vorlen_client/utils/timeout_error.h"

#include <QStringList>

namespace vorlen {

namespace {

const QString kConnectionHint = QStringLiteral(
    "Check your internet connection and try again from the meeting list once you are back online.");

struct Described
{
    QString detail;
    QString text; // the error's text form
};

Described describe(const std::exception_ptr& error)
{
    try {
        if (error)
            std::rethrow_exception(error);
    } catch (const VorlenApiException& failure) {
        return {failure.message(), failure.message()};
    } catch (const StateError& failure) {
        const QString text = QString::fromUtf8(failure.what());
        return {text, text};
    } catch (const TimeoutError& failure) {
        return {QStringLiteral(
                    "The operation timed out. Long meetings need a stable network connection and can take "
                    "several minutes to compress and upload."),
                QString::fromUtf8(failure.what())};
    } catch (const std::exception& failure) {
        const QString text = QString::fromUtf8(failure.what());
        return {text, text};
    } catch (...) {
    }
    const QString text = QStringLiteral("Unknown error");
    return {text, text};
}

QString recoveryHint(RecordingStopStage stage, const QString& errorText)
{
    const QString text = errorText.toLower();
    if (text.contains(QLatin1String("ffmpeg")) || stage == RecordingStopStage::compressingMicrophone)
        return QStringLiteral(
            "If this keeps happening, reinstall Vorlen so the bundled audio tools are present, or "
            "contact support with the meeting ID above.");
    if (stage == RecordingStopStage::uploadingMicrophone || stage == RecordingStopStage::uploadingSystem ||
        stage == RecordingStopStage::uploadingVideo)
        return kConnectionHint;
    if (text.contains(QLatin1String("socket")) || text.contains(QLatin1String("network")) ||
        text.contains(QLatin1String("connection")))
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
    if (meetingId && !meetingId->isEmpty())
        paragraphs << QStringLiteral("Meeting ID: ") + *meetingId;
    if (localPath && !localPath->isEmpty()) {
        paragraphs << QStringLiteral("Local recording: ") + *localPath;
        paragraphs << QStringLiteral(
            "Your recording may still be on this device. Do not delete the file until it is uploaded.");
    }
    paragraphs << recoveryHint(stage, described.text);
    return paragraphs.join(QStringLiteral("\n\n"));
}

} // namespace vorlen
