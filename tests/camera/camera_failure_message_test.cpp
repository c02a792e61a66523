/*
 * Checks which sentence a person is shown for a camera failure, and how the kind of that failure
 * is found. gstFailure turns a GStreamer error into a kind and a text, a CameraError can carry
 * both, and cameraFailureMessage picks the sentence in the current language. A stated kind decides
 * alone, while an error made from text is judged by its words. The language is global, so a test
 * that changes it has to put it back.
 */
#include "vorlen_client/l10n/vorlen_l10n.h"
#include "vorlen_client/services/camera/camera_error.h"
#include "vorlen_client/services/camera/camera_failure_message.h"
#include "vorlen_client/services/camera/gst_runtime.h"

#include <QLocale>
#include <gst/gst.h>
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

void PrintTo(const FailureCase& c, std::ostream* out)
{
    *out << '"' << c.error << '"';
}

// These errors have no stated kind, so the text is all there is to go by. A CameraError must then
// be judged just like a plain exception with the same words.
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

// The word permission counts in upper or lower case, and also when the text goes on about a device
// that couldn't be opened. An empty text gives the general sentence.
INSTANTIATE_TEST_SUITE_P(Texts, CameraFailureMessage,
                         ::testing::Values(FailureCase{"Permission denied", kPermission},
                                           FailureCase{"Camera permission denied: Could not open device",
                                                       kPermission},
                                           FailureCase{"CAMERA PERMISSION", kPermission},
                                           FailureCase{"Device '/dev/video0' is busy", kUnavailable},
                                           FailureCase{"", kUnavailable}));

struct KindCase
{
    CameraErrorKind kind;
    const char* english;
    const char* swedish;
};

void PrintTo(const KindCase& c, std::ostream* out)
{
    *out << "kind " << int(c.kind);
}

class CameraFailureMessageByKind : public ::testing::TestWithParam<KindCase>
{
protected:
    // Runs after a failed assertion too, so Swedish can't leak into tests that expect English
    // sentences.
    void TearDown() override { setL10nLocale(QLocale(QLocale::English)); }
};

TEST_P(CameraFailureMessageByKind, ChoosesTheTextFromTheKindInBothLanguages)
{
    const KindCase& c = GetParam();
    // Wording that would mislead a reader of the text: only the kind counts.
    const QString misleading = c.kind == CameraErrorKind::permissionDenied
                                   ? QStringLiteral("Could not open device '/dev/video0'")
                                   : QStringLiteral("No permission problem: /tmp/permission/take.mp4");
    setL10nLocale(QLocale(QLocale::English));
    EXPECT_EQ(cameraFailureMessage(c.kind).toStdString(), c.english);
    // The bare kind, an exception pointer and the error itself have to lead to the same sentence.
    EXPECT_EQ(cameraFailureMessage(std::make_exception_ptr(CameraError(c.kind, misleading))).toStdString(),
              c.english);
    EXPECT_EQ(cameraFailureMessage(CameraError(c.kind, misleading)).toStdString(), c.english);
    // The switch takes effect at the next call, so the sentence can't be cached from the English
    // calls above.
    setL10nLocale(QLocale(QLocale::Swedish));
    EXPECT_EQ(cameraFailureMessage(c.kind).toStdString(), c.swedish);
}

// Compared as the UTF-8 bytes that toStdString gives, so this source has to stay UTF-8.
constexpr const char* kPermissionSv = "Kamerabehörighet krävs för att använda video.";
constexpr const char* kUnavailableSv =
    "Kameran är inte tillgänglig. Du kan fortfarande spela in enbart ljud.";

INSTANTIATE_TEST_SUITE_P(
    Kinds, CameraFailureMessageByKind,
    ::testing::Values(KindCase{CameraErrorKind::permissionDenied, kPermission, kPermissionSv},
                      KindCase{CameraErrorKind::busy, kUnavailable, kUnavailableSv},
                      KindCase{CameraErrorKind::unavailable, kUnavailable, kUnavailableSv},
                      KindCase{CameraErrorKind::notInstalled, kUnavailable, kUnavailableSv},
                      KindCase{CameraErrorKind::recordingFile, kUnavailable, kUnavailableSv},
                      KindCase{CameraErrorKind::invalidState, kUnavailable, kUnavailableSv}));

TEST(CameraFailureMessageOfACaughtFailure, OnlyACameraErrorCanAskForThePermission)
{
    // The same words give the permission sentence when the exception is passed by reference, as
    // tested above. Through an exception pointer, an error that isn't a CameraError gets the
    // general one.
    EXPECT_EQ(
        cameraFailureMessage(std::make_exception_ptr(std::runtime_error("Permission denied"))).toStdString(),
        kUnavailable);
    // A null pointer has to be handled before any rethrow, since rethrowing it is undefined.
    EXPECT_EQ(cameraFailureMessage(std::exception_ptr()).toStdString(), kUnavailable);
    // An int is not a std::exception, so it can be caught by a catch-all handler but not as one.
    EXPECT_EQ(cameraFailureMessage(std::make_exception_ptr(42)).toStdString(), kUnavailable);
}

struct GstErrorCase
{
    const char* name;
    // The GST_..._ERROR names used for this are function calls that return a quark at run time, so
    // the table can't be constexpr.
    GQuark domain;
    int code;
    const char* debug;
    CameraErrorKind kind;
};

void PrintTo(const GstErrorCase& c, std::ostream* out)
{
    *out << c.name;
}

class GstFailureKind : public ::testing::TestWithParam<GstErrorCase>
{
protected:
    static void SetUpTestSuite() { ensureGstreamer(); }
};

TEST_P(GstFailureKind, ComesFromTheErrorAndTheSystemsReason)
{
    const GstErrorCase& c = GetParam();
    GError* error = g_error_new_literal(c.domain, c.code, "Could not open device.");
    const GstFailure failure = gstFailure(error, c.debug);
    // Freed before the checks: the failure must hold its own copy of the text.
    g_error_free(error);
    EXPECT_EQ(failure.kind, c.kind);
    EXPECT_TRUE(failure.text.contains(QLatin1String("Could not open device.")));
    // The text has the word exactly when the kind is permissionDenied. In the NotAuthorized case
    // neither the message nor the null debug string contains it, so gstFailure has to add it.
    EXPECT_EQ(failure.text.contains(QLatin1String("permission"), Qt::CaseInsensitive),
              c.kind == CameraErrorKind::permissionDenied);
}

// One error code can give two kinds: a failed open is permissionDenied or busy depending on the
// system's reason in the debug string. NotAuthorized, Busy and NoPlugin have no debug string and
// are decided by the code alone.
INSTANTIATE_TEST_SUITE_P(
    Errors, GstFailureKind,
    ::testing::Values(
        GstErrorCase{"Refused", GST_RESOURCE_ERROR, GST_RESOURCE_ERROR_OPEN_READ_WRITE,
                     "v4l2_calls.c(637): system error: Permission denied", CameraErrorKind::permissionDenied},
        GstErrorCase{"NotAuthorized", GST_RESOURCE_ERROR, GST_RESOURCE_ERROR_NOT_AUTHORIZED, nullptr,
                     CameraErrorKind::permissionDenied},
        GstErrorCase{"Busy", GST_RESOURCE_ERROR, GST_RESOURCE_ERROR_BUSY, nullptr, CameraErrorKind::busy},
        GstErrorCase{"BusyOnOpen", GST_RESOURCE_ERROR, GST_RESOURCE_ERROR_OPEN_READ_WRITE,
                     "system error: Device or resource busy", CameraErrorKind::busy},
        GstErrorCase{"Missing", GST_RESOURCE_ERROR, GST_RESOURCE_ERROR_NOT_FOUND,
                     "system error: No such file or directory", CameraErrorKind::unavailable},
        GstErrorCase{"NoPlugin", GST_CORE_ERROR, GST_CORE_ERROR_MISSING_PLUGIN, nullptr,
                     CameraErrorKind::notInstalled},
        GstErrorCase{"StreamFailed", GST_STREAM_ERROR, GST_STREAM_ERROR_FAILED, "streaming stopped",
                     CameraErrorKind::unavailable}));

} // namespace
} // namespace vorlen
