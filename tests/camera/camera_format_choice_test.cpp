/*
 * Checks how a capture format is picked from the caps a camera offers, and how the pick is written
 * back as caps. Each case parses a caps string, passes it to chooseCameraFormat and compares the
 * result, or the lack of one, with the expected format. Size counts first, then frame rate, and
 * raw video wins over JPEG on a tie. GStreamer has to be initialised before caps are parsed.
 */
#include "vorlen_client/services/camera/camera_format_choice.h"
#include "vorlen_client/services/camera/gst_runtime.h"

#include <gst/gst.h>
#include <gtest/gtest.h>
#include <optional>
#include <ostream>
#include <string>

namespace vorlen {
namespace {

// An empty chosen means that the offer holds nothing the camera can record from.
struct FormatCase
{
    const char* name;
    const char* offered; // caps as a device's source pad reports them
    std::optional<CameraFormat> chosen;
};

void PrintTo(const FormatCase& c, std::ostream* out)
{
    *out << c.name;
}

// Used in failure output, for example "raw 1280x720@30/1 YUY2".
std::string describe(const CameraFormat& f)
{
    return (f.jpeg ? "jpeg " : "raw ") + std::to_string(f.width) + 'x' + std::to_string(f.height) + '@' +
           std::to_string(f.framerateNumerator) + '/' + std::to_string(f.framerateDenominator) + ' ' +
           f.pixelFormat.toStdString();
}

// A rate of 0/1 says that the offer named no frame rate, and an empty pixel format that the choice
// is left open.
CameraFormat raw(int width, int height, int rateN, int rateD, const char* pixelFormat)
{
    return {false, width, height, rateN, rateD, QString::fromLatin1(pixelFormat)};
}

CameraFormat jpeg(int width, int height, int rateN, int rateD)
{
    return {true, width, height, rateN, rateD, {}};
}

class CameraFormatChoice : public ::testing::TestWithParam<FormatCase>
{
protected:
    static void SetUpTestSuite() { ensureGstreamer(); }
};

TEST_P(CameraFormatChoice, TakesTheOfferNearestTheMediumPreset)
{
    const FormatCase& c = GetParam();
    // Returns null for a string that doesn't parse, while "EMPTY" parses to caps without entries,
    // so the NothingOffered case gets past the assertion.
    GstCaps* offered = gst_caps_from_string(c.offered);
    ASSERT_NE(offered, nullptr) << c.offered;
    const std::optional<CameraFormat> chosen = chooseCameraFormat(offered);
    // The chosen format holds its own values, so the caps can be released before it is compared.
    gst_caps_unref(offered);
    // Fatal, because the comparison below reads the expected format and would be undefined if
    // there were none.
    ASSERT_EQ(chosen.has_value(), c.chosen.has_value());
    if (chosen) {
        EXPECT_EQ(*chosen, *c.chosen) << describe(*chosen);
    }
}

// The target is 1280x720 at 30/1. An exact size at 10/1 beats 640x480 and 1920x1080 at 30/1. Of
// 15, 25 and 60 the nearest rate is 25, and 30000/1001, about 29.97, beats 60. JPEG wins when raw
// video of the same size stops at 10/1. A perfect match in DMABuf memory is passed over for
// 640x480 in system memory.
INSTANTIATE_TEST_SUITE_P(
    Offers, CameraFormatChoice,
    ::testing::Values(
        FormatCase{"RangesFixateToThePreset",
                   "video/x-raw,format={RGB,YUY2},width=[1,4096],height=[1,2160],framerate=[1/1,60/1]",
                   raw(1280, 720, 30, 1, "YUY2")},
        FormatCase{"SizeCountsBeforeFrameRate",
                   "video/x-raw,format=YUY2,width=640,height=480,framerate=30/1;"
                   "video/x-raw,format=YUY2,width=1280,height=720,framerate=10/1;"
                   "video/x-raw,format=YUY2,width=1920,height=1080,framerate=30/1",
                   raw(1280, 720, 10, 1, "YUY2")},
        FormatCase{
            "NearestSizeWhenNoneMatches",
            "video/x-raw,format=YUY2,width=320,height=240;video/x-raw,format=YUY2,width=800,height=600",
            raw(800, 600, 0, 1, "YUY2")},
        FormatCase{"NearestRateFromAList",
                   "video/x-raw,format=NV12,width=1280,height=720,framerate={15/1,25/1,60/1}",
                   raw(1280, 720, 25, 1, "NV12")},
        FormatCase{"NtscRate", "video/x-raw,format=I420,width=1280,height=720,framerate={60/1,30000/1001}",
                   raw(1280, 720, 30000, 1001, "I420")},
        FormatCase{"RawBeforeJpegWhenEqual",
                   "image/jpeg,width=1280,height=720,framerate=30/1;"
                   "video/x-raw,format=YUY2,width=1280,height=720,framerate=30/1",
                   raw(1280, 720, 30, 1, "YUY2")},
        FormatCase{"JpegWhenItAloneReachesTheRate",
                   "video/x-raw,format=YUY2,width=1280,height=720,framerate=10/1;"
                   "image/jpeg,width=1280,height=720,framerate=30/1",
                   jpeg(1280, 720, 30, 1)},
        FormatCase{"PreferredPixelFormatsInOrder",
                   "video/x-raw,format={YUY2,NV12,I420},width=1280,height=720", raw(1280, 720, 0, 1, "I420")},
        FormatCase{"OtherPixelFormatsAreLeftToTheConverter", "video/x-raw,format=RGB,width=1280,height=720",
                   raw(1280, 720, 0, 1, "")},
        FormatCase{"UnstatedSizeIsThePreset", "video/x-raw,format=I420", raw(1280, 720, 0, 1, "I420")},
        FormatCase{"OnlySystemMemory",
                   "video/x-raw(memory:DMABuf),format=NV12,width=1280,height=720,framerate=30/1;"
                   "video/x-raw,format=YUY2,width=640,height=480,framerate=30/1",
                   raw(640, 480, 30, 1, "YUY2")},
        FormatCase{"NothingRecordable", "video/x-bayer,width=1280,height=720;audio/x-raw,rate=48000",
                   std::nullopt},
        FormatCase{"NothingOffered", "EMPTY", std::nullopt}));

TEST(CameraFormatCaps, AreFixedAndSayOnlyWhatWasChosen)
{
    ensureGstreamer();
    struct Case
    {
        CameraFormat format;
        const char* caps;
    };
    // The second case has rate 0/1 and no pixel format, and its caps must leave both fields out:
    // writing them would demand something the camera never stated.
    for (const Case& c :
         {Case{raw(1280, 720, 30, 1, "YUY2"),
               "video/x-raw,width=(int)1280,height=(int)720,framerate=(fraction)30/1,format=YUY2"},
          Case{raw(800, 600, 0, 1, ""), "video/x-raw,width=(int)800,height=(int)600"},
          Case{jpeg(1280, 720, 30000, 1001),
               "image/jpeg,width=(int)1280,height=(int)720,framerate=(fraction)30000/1001"}}) {
        // The caller owns the returned caps and has to release them, just like the parsed ones.
        GstCaps* made = cameraFormatCaps(c.format);
        GstCaps* expected = gst_caps_from_string(c.caps);
        // Fixed caps have a single value in each field, so negotiation can't move away from the
        // choice.
        EXPECT_TRUE(gst_caps_is_fixed(made));
        // Compares the caps by content, so the order and spelling of fields in the strings don't
        // matter.
        EXPECT_TRUE(gst_caps_is_equal(made, expected)) << gst_caps_to_string(made);
        gst_caps_unref(made);
        gst_caps_unref(expected);
    }
}

} // namespace
} // namespace vorlen
