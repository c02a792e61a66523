/*
 * Checks the text shown when finishing a recording fails. formatRecordingFailure takes an error,
 * an optional file path, an optional meeting ID and a stage, and returns paragraphs separated by
 * blank lines. Two tests compare the whole text with and without path and ID; a table then pairs
 * stages with errors and fixes the stage label, the error detail and the closing hint for each
 * pair.
 */
#include "vorlen_api_client/vorlen_api_exception.h"
#include "vorlen_client/services/recording/recording_failure_messages.h"
#include "vorlen_client/utils/state_error.h"
#include "vorlen_client/utils/timeout_error.h"

#include <QStringList>
#include <gtest/gtest.h>
#include <stdexcept>

namespace vorlen {
namespace {

// The hint expected where neither the error nor the stage leads to a more specific one, as for an
// empty file while stopping.
const char* kTryAgain = "Try again. If the problem continues, contact support with the meeting ID above.";
// Expected for upload stages unless the text names FFmpeg, and in other stages for
// unreachable-server and TLS failures or for plain errors whose text names a connection or socket.
const char* kConnection =
    "Check your internet connection and try again from the meeting list once you are back online.";
// Expected when starting or waiting for processing fails without a network cause.
const char* kProcessing =
    "The audio may have uploaded. Open the meeting from the home screen and choose Process now if prompted.";
// Expected when microphone compression fails with "disk full", and when the text names FFmpeg even
// in an upload stage. An unrelated error while compressing the meeting audio gets kTryAgain
// instead.
const char* kReinstall =
    "If this keeps happening, reinstall Vorlen so the bundled audio tools are present, or "
    "contact support with the meeting ID above.";
// This is a detail, not a hint: it stands in the second paragraph in place of the TimeoutError's
// own words.
const char* kTimeout = "The operation timed out. Long meetings need a stable network connection and can take "
                       "several minutes to compress and upload.";

// Passes neither path nor ID, so the text splits into three paragraphs: stage, detail and hint.
QStringList paragraphs(std::exception_ptr error, RecordingStopStage stage)
{
    return formatRecordingFailure(std::move(error), std::nullopt, std::nullopt, stage).split("\n\n");
}

TEST(RecordingFailure, UploadFailureWithIdAndPathHasSixParagraphsInOrder)
{
    // The path comes before the ID in the arguments, but the ID paragraph comes first in the text.
    const QString text = formatRecordingFailure(
        std::make_exception_ptr(VorlenApiException("Request failed", 500)), QString("/tmp/abc-mic.wav"),
        QString("abc"), RecordingStopStage::uploadingMicrophone);
    EXPECT_EQ(text.split("\n\n"),
              (QStringList{
                  "Meeting could not be finished during Uploading microphone audio.", "Request failed",
                  "Meeting ID: abc", "Local recording: /tmp/abc-mic.wav",
                  "Your recording may still be on this device. Do not delete the file until it is uploaded.",
                  kConnection}));
}

TEST(RecordingFailure, EmptyIdAndPathDropTheirParagraphs)
{
    // An empty string counts like a missing value: no label is left without its value, and the
    // warning about the local file is gone too.
    const QString text =
        formatRecordingFailure(std::make_exception_ptr(StateError("Recording file is empty")), QString(""),
                               QString(""), RecordingStopStage::stoppingRecording);
    EXPECT_EQ(
        text,
        QString("Meeting could not be finished during Stopping recording.\n\nRecording file is empty\n\n") +
            kTryAgain);
}

// One row: the failure put in and the three paragraphs expected out.
struct HintCase
{
    // Becomes the last part of the test's name, so it must be unique and hold only letters, digits
    // and underscores.
    const char* name;
    RecordingStopStage stage;
    // Can hold any thrown type, even the int 42 of the last row, which has no what() and reads as
    // "Unknown error".
    std::exception_ptr error;
    const char* label;
    const char* detail;
    const char* hint;
};

class RecordingFailureTable : public ::testing::TestWithParam<HintCase>
{};

TEST_P(RecordingFailureTable, StageLabelDetailAndHint)
{
    const HintCase& c = GetParam();
    const QStringList parts = paragraphs(c.error, c.stage);
    // Must stop the test on a mismatch, because the lines below index all three parts.
    ASSERT_EQ(parts.size(), 3);
    EXPECT_EQ(parts[0], QString("Meeting could not be finished during %1.").arg(c.label));
    EXPECT_EQ(parts[1], c.detail);
    EXPECT_EQ(parts[2], c.hint);
}

// Some rows set two rules against each other: "Lost CONNECTION to host" while starting processing
// gets the connection hint, not the processing one, which also shows that letter case is ignored.
INSTANTIATE_TEST_SUITE_P(
    Stages, RecordingFailureTable,
    ::testing::Values(
        HintCase{"timeout_stopping", RecordingStopStage::stoppingRecording,
                 std::make_exception_ptr(TimeoutError("The microphone did not stop within 30 seconds")),
                 "Stopping recording", kTimeout, kTryAgain},
        HintCase{"compressing_mic", RecordingStopStage::compressingMicrophone,
                 std::make_exception_ptr(std::runtime_error("disk full")), "Compressing microphone audio",
                 "disk full", kReinstall},
        HintCase{"ffmpeg_anywhere", RecordingStopStage::uploadingSystem,
                 std::make_exception_ptr(std::runtime_error("FFmpeg exited")), "Uploading meeting audio",
                 "FFmpeg exited", kReinstall},
        HintCase{"compressing_system", RecordingStopStage::compressingSystem,
                 std::make_exception_ptr(std::runtime_error("odd")), "Compressing meeting audio", "odd",
                 kTryAgain},
        HintCase{"uploading_video", RecordingStopStage::uploadingVideo,
                 std::make_exception_ptr(VorlenApiException("Too large", 413)), "Uploading video",
                 "Too large", kConnection},
        HintCase{"connection_beats_processing", RecordingStopStage::startingProcessing,
                 std::make_exception_ptr(std::runtime_error("Lost CONNECTION to host")),
                 "Starting transcription", "Lost CONNECTION to host", kConnection},
        HintCase{"socket_while_stopping", RecordingStopStage::stoppingRecording,
                 std::make_exception_ptr(std::runtime_error("socket closed")), "Stopping recording",
                 "socket closed", kConnection},
        HintCase{"processing", RecordingStopStage::startingProcessing,
                 std::make_exception_ptr(VorlenApiException("Server error", 500)), "Starting transcription",
                 "Server error", kProcessing},
        // The kind of an API failure decides, not its words: the unreachable server's text names
        // no network word, and a server's own text may name one while the network is fine.
        HintCase{"unreachable_while_processing", RecordingStopStage::startingProcessing,
                 std::make_exception_ptr(VorlenApiException::fromTransportError(
                     VorlenApiException(VorlenApiException::Kind::connectionFailed, "Connection refused"))),
                 "Starting transcription", "Cannot reach the server. Make sure it is running.", kConnection},
        HintCase{"tls_while_processing", RecordingStopStage::waitingForProcessing,
                 std::make_exception_ptr(VorlenApiException(VorlenApiException::Kind::tls,
                                                            "SSL handshake failed")),
                 "Waiting for transcription", "SSL handshake failed", kConnection},
        HintCase{"server_text_names_connection", RecordingStopStage::startingProcessing,
                 std::make_exception_ptr(VorlenApiException("Database connection lost", 503)),
                 "Starting transcription", "Database connection lost", kProcessing},
        HintCase{"waiting", RecordingStopStage::waitingForProcessing,
                 std::make_exception_ptr(StateError("Still busy")), "Waiting for transcription", "Still busy",
                 kProcessing},
        HintCase{"uploading_mic", RecordingStopStage::uploadingMicrophone, std::make_exception_ptr(42),
                 "Uploading microphone audio", "Unknown error", kConnection}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace vorlen
