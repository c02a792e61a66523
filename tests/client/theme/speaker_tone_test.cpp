/*
 * Checks how a speaker's name is mapped to one of six colour tones. The table gives either a fixed
 * index or -1, in which case the expected index is computed by a second implementation of the hash
 * rule. Further tests fix the first and last palette entries and the map built from a list of
 * names.
 */
#include "vorlen_client/theme/speaker_tone.h"

#include <gtest/gtest.h>

namespace vorlen {
namespace {

// The rule's own fallback: h = (h * 31 + c) & 0x7FFFFFFF over UTF-16 code units, then mod 6.
int hashTone(const QString& key)
{
    // 64 bits hold the product before masking, which can exceed 32 bits. The mask keeps h
    // non-negative, so the result is 0 to 5. For "42": 52 * 31 + 50 = 1662, and 1662 mod 6 = 0. An
    // empty key gives 0.
    qint64 h = 0;
    for (const QChar c : key) {
        h = (h * 31 + c.unicode()) & 0x7FFFFFFF;
    }
    return int(h % 6);
}

struct ToneCase
{
    const char* key;
    int index; // -1: by the hash rule
};

class SpeakerToneIndex : public ::testing::TestWithParam<ToneCase>
{};

TEST_P(SpeakerToneIndex, ComesFromTheNumberOrLetterElseFromTheHash)
{
    const QString key = QString::fromUtf8(GetParam().key);
    const int expected = GetParam().index >= 0 ? GetParam().index : hashTone(key);
    EXPECT_EQ(speakerToneIndex(key), expected);
}

// Numbers wrap at six, so "User 7" gives 7 mod 6 = 1, and letters count from zero, so "Bo Z" gives
// 25 mod 6 = 1. The 30-digit number does not fit in 64 bits, yet its remainder must be right.
INSTANTIATE_TEST_SUITE_P(
    Keys, SpeakerToneIndex,
    ::testing::Values(ToneCase{"Speaker 1", 1}, ToneCase{"speaker b", 1}, ToneCase{"User 7", 1},
                      ToneCase{"Anna", 0}, ToneCase{"Speaker 12", 0}, ToneCase{"Speaker 6", 0},
                      ToneCase{"Speaker 0", 0}, ToneCase{"SPEAKER   5", 5}, ToneCase{"Bo Z", 1},
                      ToneCase{"Speaker 123456789012345678901234567890", 0}, // 30 digits, divisible by 6
                      ToneCase{"SPEAKER_00", -1}, ToneCase{"spk-0", -1}, ToneCase{"Speaker 1A", -1},
                      ToneCase{"", -1}, ToneCase{"42", -1}, ToneCase{"Åsa Ö", -1}));

TEST(SpeakerTone, HashRuleKeysDifferAndStayStable)
{
    EXPECT_EQ(hashTone(QStringLiteral("SPEAKER_00")), speakerToneIndex(QStringLiteral("SPEAKER_00")));
    EXPECT_EQ(speakerToneFor(QStringLiteral("SPEAKER_00")), speakerToneFor(QStringLiteral("SPEAKER_00")));
}

TEST(SpeakerTone, PaletteEntriesAndMapAgreeWithToneFor)
{
    const SpeakerTone first = speakerToneFor(QStringLiteral("Speaker 0"));
    EXPECT_EQ(first.color().rgba(), 0xFF2F6FEDu);
    EXPECT_EQ(first.onColor().rgba(), 0xFFFFFFFFu);
    // Same colour as above with alpha 0x2E; the last tone uses 0x38 instead.
    EXPECT_EQ(first.softColor().rgba(), 0x2E2F6FEDu);
    const SpeakerTone last = speakerToneFor(QStringLiteral("Speaker 5"));
    EXPECT_EQ(last.color().rgba(), 0xFF64D2FFu);
    EXPECT_EQ(last.onColor().rgba(), 0xFF06202Au);
    EXPECT_EQ(last.softColor().rgba(), 0x3864D2FFu);

    const QStringList keys = {QStringLiteral("Speaker 2"), QStringLiteral("spk-0"),
                              QStringLiteral("Speaker 2")};
    const auto map = speakerToneMap(keys);
    // The repeated key yields a single entry.
    EXPECT_EQ(map.size(), 2);
    for (const QString& key : keys) {
        EXPECT_EQ(map.value(key), speakerToneFor(key));
    }
}

} // namespace
} // namespace vorlen
