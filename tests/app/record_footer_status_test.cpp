// The recording footer's status line: the first matching condition wins.

#include "vorlen_client/l10n/vorlen_l10n.h"
#include "vorlen_client/screens/record/record_footer_status.h"
#include "vorlen_client/services/recording/system_audio_level.h"

#include <functional>
#include <gtest/gtest.h>

namespace vorlen {
namespace {

// Checks the footer's text against a table of cases. Each row holds a set of facts and the text
// expected for them, and the single parameterised test passes the facts to recordFooterStatus()
// and compares. Some rows set competing facts to pin the order: finishing beats an error, a pause
// beats silent meeting audio, and an error beats the microphone check.
struct FooterStatusCase
{
    // Becomes part of the test's name, so it must be unique and made of letters, digits or
    // underscores.
    const char* name;
    RecordStatusFacts facts;
    // A function, so that localised text is looked up when the test runs and not while the table
    // is built.
    std::function<QString()> expected;
};

class FooterStatus : public ::testing::TestWithParam<FooterStatusCase>
{};

TEST_P(FooterStatus, ShowsTheFirstMatchingCondition)
{
    EXPECT_EQ(recordFooterStatus(GetParam().facts), GetParam().expected());
}

// Starts from default facts and lets `set` change only those a case is about, so no case inherits
// another's values.
RecordStatusFacts facts(std::function<void(RecordStatusFacts&)> set)
{
    RecordStatusFacts f;
    set(f);
    return f;
}

const QString kError = QStringLiteral("Failed to start meeting: Request failed");

INSTANTIATE_TEST_SUITE_P(
    Conditions, FooterStatus,
    ::testing::Values(
        FooterStatusCase{"FinishingShowsTheStage", facts([](auto& f) {
                             f.finishing = true;
                             f.stopStatus = QStringLiteral("Uploading audio…");
                             // The error is set as well, to show that the stage text still wins.
                             f.errorMessage = kError;
                         }),
                         [] { return QStringLiteral("Uploading audio…"); }},
        FooterStatusCase{"FinishingWithoutStageText", facts([](auto& f) { f.finishing = true; }),
                         [] { return QStringLiteral("Uploading and processing…"); }},
        FooterStatusCase{"PausedWinsOverSilence", facts([](auto& f) {
                             f.recording = f.paused = true;
                             // Twice the limit, which would bring up the warning if the take were
                             // not paused.
                             f.meetingAudioSilentMs = kMeetingAudioSilenceWarningMs * 2;
                         }),
                         [] { return QStringLiteral("Paused"); }},
        FooterStatusCase{"Recording", facts([](auto& f) { f.recording = true; }),
                         [] { return QStringLiteral("Recording"); }},
        FooterStatusCase{"RecordingWithMeetingAudioJustUnderTheLimit", facts([](auto& f) {
                             f.recording = true;
                             // One millisecond short of the limit still counts as normal; the next
                             // case, exactly at the limit, warns.
                             f.meetingAudioSilentMs = kMeetingAudioSilenceWarningMs - 1;
                         }),
                         [] { return QStringLiteral("Recording"); }},
        FooterStatusCase{"SilentMeetingAudioWarns", facts([](auto& f) {
                             f.recording = true;
                             f.meetingAudioSilentMs = kMeetingAudioSilenceWarningMs;
                         }),
                         [] { return l10n().meetingAudioSilent(); }},
        FooterStatusCase{"RecordingWithoutTheServerSaysSo",
                         facts([](auto& f) { f.recording = f.recordingLocally = true; }),
                         [] { return l10n().recordingWithoutServer(); }},
        FooterStatusCase{"ErrorWinsOverChecking", facts([](auto& f) {
                             f.errorMessage = kError;
                             f.checkingMicrophone = true;
                         }),
                         [] { return kError; }},
        FooterStatusCase{"CheckingMicrophone", facts([](auto& f) { f.checkingMicrophone = true; }),
                         [] { return l10n().checkingMicrophone(); }},
        FooterStatusCase{"Ready", RecordStatusFacts{}, [] { return l10n().readyWhenYouAre(); }}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace vorlen
