/*
 * Checks which of two user messages cameraFailureMessage picks for an error text. Each text is
 * passed once in a std::runtime_error and once in a CameraError, so the choice must follow the
 * text and not the exception type.
 */
#include "vorlen_client/services/camera/camera_error.h"
#include "vorlen_client/services/camera/camera_failure_message.h"

#include <gtest/gtest.h>
#include <ostream>
#include <stdexcept>

namespace vorlen {
namespace {

struct FailureCase
{
    const char* error;
    const char* message;
};

// GoogleTest finds this overload by argument-dependent lookup. Without it a case would be printed
// as raw bytes, here two pointers that say nothing about the text.
void PrintTo(const FailureCase& c, std::ostream* out)
{
    *out << '"' << c.error << '"';
}

class CameraFailureMessage : public ::testing::TestWithParam<FailureCase>
{};

TEST_P(CameraFailureMessage, AsksForThePermissionOnlyWhenAccessWasRefused)
{
    const FailureCase& c = GetParam();
    EXPECT_EQ(cameraFailureMessage(std::runtime_error(c.error)).toStdString(), c.message);
    EXPECT_EQ(cameraFailureMessage(CameraError(QString::fromUtf8(c.error))).toStdString(), c.message);
}

constexpr const char* kPermission = "Camera permission is required to use video.";
constexpr const char* kUnavailable = "Camera unavailable. You can still record audio-only.";

// The word counts in upper case and inside a longer text too; an empty text gets the general
// message.
INSTANTIATE_TEST_SUITE_P(Texts, CameraFailureMessage,
                         ::testing::Values(FailureCase{"Permission denied", kPermission},
                                           FailureCase{"Camera permission denied: Could not open device",
                                                       kPermission},
                                           FailureCase{"CAMERA PERMISSION", kPermission},
                                           FailureCase{"Device '/dev/video0' is busy", kUnavailable},
                                           FailureCase{"", kUnavailable}));

} // namespace
} // namespace vorlen
