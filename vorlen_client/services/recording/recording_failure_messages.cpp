/*
 * Turns the exception that broke off the finishing of a recording into the text shown to the user.
 * describe() rethrows it to learn its type and returns the wording together with a verdict on
 * whether the network is to blame. recoveryHint() weighs that verdict against the stage to pick a
 * single piece of advice, and formatRecordingFailure() puts the parts together.
 */
#include "vorlen_client/services/recording/recording_failure_messages.h"

#include "vorlen_api_client/vorlen_api_exception.h"
#include "vorlen_client/framework/failure_text.h"
#include "vorlen_client/l10n/vorlen_l10n.h"
#include "vorlen_client/utils/timeout_error.h"

#include <QStringList>

namespace vorlen {

namespace {

struct Described
{
    // This is what the user reads, while `text` is searched for keywords; the two differ only for
    // a timeout.
    QString detail;
    QString text; // the error's text form
    // Whether the network is to blame: known from the kind of an API failure, guessed from the
    // words of a failure that carries no kind.
    bool networkFailure = false;
};

bool mentionsNetwork(const QString& text)
{
    // Lowered once so that "Connection refused" matches "connection".
    const QString lower = text.toLower();
    return lower.contains(QLatin1String("socket")) || lower.contains(QLatin1String("network")) ||
           lower.contains(QLatin1String("connection"));
}

Described describe(const std::exception_ptr& error)
{
    // Rethrowing is the way to get at the type behind an exception_ptr. A null pointer throws
    // nothing and goes on to the general case below.
    try {
        if (error)
            std::rethrow_exception(error);
    } catch (const VorlenApiException& failure) {
        using Kind = VorlenApiException::Kind;
        // A TLS failure counts as a network one, so it leads to the advice to check the
        // connection.
        const bool network = failure.isUnreachable() || failure.kind() == Kind::tls;
        return {failure.message(), failure.message(), network};
    } catch (const TimeoutError& failure) {
        const QString text = QString::fromUtf8(failure.what());
        // The user gets the translated timeout message, but the verdict comes from the words of
        // the exception.
        return {l10n().finishTimedOut(), text, mentionsNetwork(text)};
    } catch (...) {
    }
    // Outside the handlers on purpose: other exception types are swallowed above and end up here
    // together with a null error.
    const QString text = failureText(error);
    return {text, text, mentionsNetwork(text)};
}

QString recoveryHint(RecordingStopStage stage, const Described& described)
{
    // The order of these checks decides. A text with "ffmpeg" wins even during an upload, and a
    // network failure while processing is being started gives the connection advice, not the one
    // about processing.
    if (described.text.contains(QLatin1String("ffmpeg"), Qt::CaseInsensitive) ||
        stage == RecordingStopStage::compressingMicrophone)
        return l10n().hintReinstallAudioTools();
    if (stage == RecordingStopStage::uploadingMicrophone || stage == RecordingStopStage::uploadingSystem ||
        stage == RecordingStopStage::uploadingVideo || described.networkFailure)
        return l10n().hintCheckConnection();
    if (stage == RecordingStopStage::startingProcessing || stage == RecordingStopStage::waitingForProcessing)
        return l10n().hintProcessNow();
    // Left for stoppingRecording and compressingSystem when neither ffmpeg nor the network is
    // involved.
    return l10n().hintTryAgain();
}

} // namespace

QString recordingStopStageLabel(RecordingStopStage stage)
{
    // Without a default label, compilers can warn when a new stage is not handled; the empty
    // return covers a value outside the enum.
    switch (stage) {
    case RecordingStopStage::stoppingRecording:
        return l10n().stageStoppingRecording();
    case RecordingStopStage::compressingMicrophone:
        return l10n().stageCompressingMicrophone();
    case RecordingStopStage::uploadingMicrophone:
        return l10n().stageUploadingMicrophone();
    case RecordingStopStage::compressingSystem:
        return l10n().stageCompressingSystem();
    case RecordingStopStage::uploadingSystem:
        return l10n().stageUploadingSystem();
    case RecordingStopStage::uploadingVideo:
        return l10n().stageUploadingVideo();
    case RecordingStopStage::startingProcessing:
        return l10n().stageStartingProcessing();
    case RecordingStopStage::waitingForProcessing:
        return l10n().stageWaitingForProcessing();
    }
    return {};
}

QString formatRecordingFailure(std::exception_ptr error, const std::optional<QString>& localPath,
                               const std::optional<QString>& meetingId, RecordingStopStage stage)
{
    const Described described = describe(error);
    QStringList paragraphs;
    const VorlenL10n texts = l10n();
    paragraphs << texts.meetingNotFinishedDuring(recordingStopStageLabel(stage));
    paragraphs << described.detail;
    // An empty id is treated like an absent one, so no label stands without a value.
    if (meetingId && !meetingId->isEmpty())
        paragraphs << texts.meetingIdLabel() + *meetingId;
    if (localPath && !localPath->isEmpty()) {
        paragraphs << texts.localRecordingLabel() + *localPath;
        // Belongs to the path above and is left out with it, since without a path there is no file
        // to point to.
        paragraphs << texts.keepLocalRecording();
    }
    paragraphs << recoveryHint(stage, described);
    return paragraphs.join(QStringLiteral("\n\n"));
}

} // namespace vorlen
