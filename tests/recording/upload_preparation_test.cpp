/*
 * Checks how a recorded file is described for its upload and how the recording records pass
 * through JSON. The upload cases give a path and compare the resulting file name and content type,
 * with the path itself unchanged. The JSON test turns each record into JSON and back, then feeds
 * in unsuitable input.
 */
#include "run_task.h"
#include "vorlen_client/services/recording/audio_input_device.h"
#include "vorlen_client/services/recording/desktop_recording_dependency_issue.h"
#include "vorlen_client/services/recording/recording_upload_preparation.h"
#include "vorlen_models/json_type_error.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace vorlen {
namespace {

struct UploadCase
{
    const char* name;
    bool microphone;
    const char* path;
    const char* fileName;
    const char* contentType;
};

class UploadPreparation : public ::testing::TestWithParam<UploadCase>
{};

TEST_P(UploadPreparation, NamesAndTypesTheFileAsItLies)
{
    const UploadCase& c = GetParam();
    // The test creates none of these files, so the expected values follow from the path alone.
    const PreparedUpload upload =
        test::runTask(c.microphone ? prepareMicrophoneUpload(c.path) : prepareSystemUpload(c.path));
    EXPECT_EQ(upload.filePath, c.path);
    EXPECT_EQ(upload.fileName, c.fileName);
    EXPECT_EQ(upload.contentType, c.contentType);
}

// An MP3 gets a fixed name after its source, "microphone.mp3" or "system.mp3", while other files
// keep their own. Endings are compared without regard to case: "x.M4a" counts as audio/mp4 and
// keeps its spelling. The dot in "/tmp/dir.d/take" belongs to the folder, so that file has no
// ending and gets the general type.
INSTANTIATE_TEST_SUITE_P(
    Files, UploadPreparation,
    ::testing::Values(UploadCase{"mic_wav", true, "/tmp/0123-mic.wav", "0123-mic.wav", "audio/wav"},
                      UploadCase{"system_wav", false, "/tmp/0123-system.wav", "0123-system.wav", "audio/wav"},
                      UploadCase{"mp3_upper_case", true, "/tmp/x.MP3", "microphone.mp3", "audio/mpeg"},
                      UploadCase{"system_mp3", false, "/tmp/x.mp3", "system.mp3", "audio/mpeg"},
                      UploadCase{"m4a", true, "/tmp/x.M4a", "x.M4a", "audio/mp4"},
                      UploadCase{"unlisted", true, "/tmp/x.flac", "x.flac", "application/octet-stream"},
                      UploadCase{"no_extension", false, "/tmp/dir.d/take", "take",
                                 "application/octet-stream"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RecordingRecords, TravelThroughJsonAndRejectMissingOrMistypedKeys)
{
    const PreparedUpload upload{"/tmp/a-mic.wav", "a-mic.wav", "audio/wav"};
    EXPECT_EQ(PreparedUpload::fromJson(upload.toJson()), upload);
    const AudioInputDevice device{"virtmic", ""};
    EXPECT_EQ(AudioInputDevice::fromJson(device.toJson()), device);
    const DesktopRecordingDependencyIssue issue{"Missing", "Install it"};
    EXPECT_EQ(DesktopRecordingDependencyIssue::fromJson(issue.toJson()), issue);

    // Three ways to fail with the same error: a key that is absent, a number where text is
    // expected, and an array in place of an object.
    EXPECT_THROW(AudioInputDevice::fromJson(nlohmann::ordered_json{{"id", "x"}}), JsonTypeError);
    EXPECT_THROW(PreparedUpload::fromJson(
                     nlohmann::ordered_json{{"filePath", "a"}, {"fileName", 1}, {"contentType", "b"}}),
                 JsonTypeError);
    EXPECT_THROW(DesktopRecordingDependencyIssue::fromJson(nlohmann::ordered_json::array()), JsonTypeError);
}

} // namespace
} // namespace vorlen
