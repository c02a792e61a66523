/*
 * Checks, on plain values and with no sound server, how a capturing program is taken for a call.
 * Two tables drive it: the first passes an application name and a binary to callApplicationName()
 * and compares the display name that comes back, if there is one. The second takes one stream that
 * counts as a call, applies a row's change to it and asks callApplicationOf() whether it still
 * counts. A new application or rule is thus covered by adding a row.
 */
#include "vorlen_client/services/call_detection/call_applications.h"
#include "vorlen_client/services/call_detection/capture_stream.h"

#include <gtest/gtest.h>
#include <ostream>

namespace vorlen {
namespace {

struct NameCase
{
    const char* applicationName;
    const char* processBinary;
    const char* expected; // nullptr: not a call application
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of its
// type. Without it a failing row would be printed as raw bytes.
void PrintTo(const NameCase& value, std::ostream* out)
{
    *out << '"' << value.applicationName << "\" / \"" << value.processBinary << '"';
}

class CallApplicationNameTest : public ::testing::TestWithParam<NameCase>
{};

TEST_P(CallApplicationNameTest, IsRecognisedFromItsNameAndBinary)
{
    const NameCase& param = GetParam();
    const auto found =
        callApplicationName(QString::fromUtf8(param.applicationName), QString::fromUtf8(param.processBinary));
    if (param.expected) {
        ASSERT_TRUE(found.has_value());
        EXPECT_EQ(*found, QString::fromUtf8(param.expected));
    } else {
        // The text after << is built only when the check fails, that is when found holds a value,
        // so an empty optional is not dereferenced.
        EXPECT_FALSE(found.has_value()) << found->toStdString();
    }
}

// No name generator is given, so the tests are numbered by row, and a row put in the middle
// renumbers those after it.
INSTANTIATE_TEST_SUITE_P(
    Applications, CallApplicationNameTest,
    ::testing::Values(
        // As the applications name themselves, with their binaries...
        NameCase{"ZOOM VoiceEngine", "zoom", "Zoom"}, NameCase{"Microsoft Teams", "teams", "Microsoft Teams"},
        NameCase{"teams-for-linux", "teams-for-linux", "Microsoft Teams"},
        NameCase{"Slack", "slack", "Slack"}, NameCase{"Discord", "Discord", "Discord"},
        NameCase{"Skype", "skypeforlinux", "Skype"}, NameCase{"Webex", "CiscoCollabHost", "Webex"},
        NameCase{"Jitsi Meet", "jitsi-meet", "Jitsi Meet"}, NameCase{"Element", "element-desktop", "Element"},
        NameCase{"Signal", "signal-desktop", "Signal"},
        NameCase{"Telegram Desktop", "telegram-desktop", "Telegram"},
        NameCase{"Firefox", "firefox-esr", "Firefox"}, NameCase{"Chromium", "chromium", "Chromium"},
        NameCase{"Google Chrome", "chrome", "Google Chrome"}, NameCase{"Brave", "brave", "Brave"},
        NameCase{"Microsoft Edge", "msedge", "Microsoft Edge"},
        // ...by the binary alone (a full path, any case), the name saying nothing...
        NameCase{"", "/opt/zoom/zoom", "Zoom"}, NameCase{"AudioCapture", "FIREFOX", "Firefox"},
        NameCase{"WEBRTC VoiceEngine", "brave", "Brave"},
        // ...or by the name alone, whole or as its first words.
        NameCase{"Zoom", "", "Zoom"}, NameCase{"firefox nightly", "", "Firefox"},
        NameCase{"Signal Desktop Beta", "", "Signal"},
        // Neither: other capturing programs, and names that only begin like a known one.
        NameCase{"parecord", "parecord", nullptr}, NameCase{"Audacity", "audacity", nullptr},
        NameCase{"Zoomer", "zoomer", nullptr}, NameCase{"Slackware tools", "slackpkg", nullptr},
        NameCase{"", "", nullptr}));

// Counts as a call as it stands: process 4242 is not the 1000 passed as our own, and 48000 Hz is
// far from the 25 Hz of the meter row.
CaptureStream zoomStream()
{
    CaptureStream stream;
    stream.index = 7;
    stream.applicationName = QStringLiteral("ZOOM VoiceEngine");
    stream.processBinary = QStringLiteral("zoom");
    stream.processId = 4242;
    stream.sampleRate = 48000;
    return stream;
}

// change is a plain function pointer, so a row's lambda can capture nothing. name also becomes
// part of the test's name, so it may hold only letters, digits and underscores.
struct RuleCase
{
    const char* name;
    void (*change)(CaptureStream&);
    bool counts;
};

void PrintTo(const RuleCase& value, std::ostream* out)
{
    *out << value.name;
}

class CallStreamRuleTest : public ::testing::TestWithParam<RuleCase>
{};

TEST_P(CallStreamRuleTest, OnlyAMicrophoneInUseByACallCounts)
{
    CaptureStream stream = zoomStream();
    GetParam().change(stream);
    EXPECT_EQ(callApplicationOf(stream, /*ownProcessId=*/1000).has_value(), GetParam().counts);
}

// The first row changes nothing and shows that the base stream counts; a false row can then be put
// down to its own change.
INSTANTIATE_TEST_SUITE_P(
    Streams, CallStreamRuleTest,
    ::testing::Values(
        RuleCase{"ACallApplication", [](CaptureStream&) {}, true},
        RuleCase{"ARoleOtherThanProduction", [](CaptureStream& s) { s.mediaRole = QStringLiteral("phone"); },
                 true},
        RuleCase{"OurOwnProcess", [](CaptureStream& s) { s.processId = 1000; }, false},
        RuleCase{"Corked", [](CaptureStream& s) { s.corked = true; }, false},
        RuleCase{"ProductionRole", [](CaptureStream& s) { s.mediaRole = QStringLiteral("production"); },
                 false},
        RuleCase{"PeakDetect", [](CaptureStream& s) { s.resampleMethod = QStringLiteral("peaks"); }, false},
        RuleCase{"PipeWirePeaks", [](CaptureStream& s) { s.peaksProperty = true; }, false},
        RuleCase{"PipeWireMonitorStream", [](CaptureStream& s) { s.monitorProperty = true; }, false},
        RuleCase{"MeterRate", [](CaptureStream& s) { s.sampleRate = 25; }, false},
        RuleCase{"PavucontrolMeter", [](CaptureStream& s) { s.mediaName = QStringLiteral("Peak detect"); },
                 false},
        RuleCase{"AMonitorSource", [](CaptureStream& s) { s.sourceIsMonitor = true; }, false},
        RuleCase{"NotACallApplication",
                 [](CaptureStream& s) {
                     // Both fields have to change, as either is enough for a match: with only the
                     // name replaced, the binary zoom would still give Zoom.
                     s.applicationName = QStringLiteral("parecord");
                     s.processBinary = QStringLiteral("parecord");
                 },
                 false}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace vorlen
