/*
 * Checks which file extension a downloaded body gets: from its content type first, and from its
 * leading bytes when the type is absent or unlisted. Every table row becomes one test that fills a
 * fresh DownloadedMedia and compares suggestedExtension() with the row's text. An empty expected
 * text means that neither the type nor the bytes were recognised.
 */
#include "qt_printers.h"
#include "vorlen_models/downloaded_media.h"

#include <gtest/gtest.h>
#include <optional>

namespace vorlen {
namespace {

struct ExtensionCase
{
    const char* name;
    // With nullopt the test leaves contentType unset, a different input from a type that is
    // present but unlisted.
    std::optional<const char*> contentType;
    QByteArray bytes;
    const char* extension;

    friend void PrintTo(const ExtensionCase& c, std::ostream* out) { *out << c.name; }
};

class SuggestedExtension : public testing::TestWithParam<ExtensionCase>
{};

TEST_P(SuggestedExtension, FromContentTypeThenFirstBytes)
{
    const ExtensionCase& c = GetParam();
    DownloadedMedia media;
    media.bytes = c.bytes;
    if (c.contentType)
        media.contentType = QString::fromUtf8(*c.contentType);
    EXPECT_EQ(media.suggestedExtension(), QString::fromUtf8(c.extension));
}

// The length is given because the size field holds zero bytes; without it the array would end at
// the first of them, after five bytes instead of 16.
const QByteArray Wave = QByteArray("RIFF\x24\x00\x00\x00WAVEfmt ", 16);
// The literal is split because a hex escape takes in all hex digits that follow, so the f of ftyp
// would become part of \x20.
const QByteArray Mp4 = QByteArray("\x00\x00\x00\x20"
                                  "ftypisom",
                                  12);

// The two frame sync rows differ in their second byte: 0xFB has its top three bits set, while 0xC0
// lacks the third. The eleven-byte rows stop one byte short of a full 12-byte signature.
INSTANTIATE_TEST_SUITE_P(
    DownloadedMedia, SuggestedExtension,
    testing::Values(
        ExtensionCase{"Wav", "audio/wav", {}, ".wav"}, ExtensionCase{"XWav", "audio/x-wav", {}, ".wav"},
        ExtensionCase{"Mpeg", "audio/mpeg", {}, ".mp3"}, ExtensionCase{"Mp3", "audio/mp3", {}, ".mp3"},
        ExtensionCase{"AudioMp4", "audio/mp4", {}, ".m4a"}, ExtensionCase{"M4a", "audio/m4a", {}, ".m4a"},
        ExtensionCase{"Aac", "audio/aac", {}, ".m4a"}, ExtensionCase{"AudioWebm", "audio/webm", {}, ".webm"},
        ExtensionCase{"VideoMp4", "video/mp4", {}, ".mp4"},
        ExtensionCase{"VideoWebm", "video/webm", {}, ".webm"},
        ExtensionCase{"CapitalsWithParameter", "AUDIO/MPEG; charset=UTF-8", {}, ".mp3"},
        ExtensionCase{"PaddedType", "  video/mp4 ;codecs=avc1", {}, ".mp4"},
        ExtensionCase{"TypeWinsOverBytes", "video/webm", Wave, ".webm"},
        ExtensionCase{"UnlistedTypeRiffWave", "application/octet-stream", Wave, ".wav"},
        ExtensionCase{"ElevenByteRiff", "application/octet-stream", QByteArray("RIFF\x00\x00\x00\x00WAV", 11),
                      ""},
        ExtensionCase{"NoTypeFtyp", std::nullopt, Mp4, ".mp4"},
        ExtensionCase{"ElevenByteFtyp", std::nullopt, Mp4.left(11), ""},
        ExtensionCase{"Id3Tag", std::nullopt, QByteArray("ID3\x04", 4), ".mp3"},
        ExtensionCase{"MpegFrameSync", std::nullopt, QByteArray("\xFF\xFB\x90", 3), ".mp3"},
        ExtensionCase{"NotAFrameSync", std::nullopt, QByteArray("\xFF\xC0\x90", 3), ""},
        ExtensionCase{"Ebml", "text/plain", QByteArray("\x1A\x45\xDF\xA3", 4), ".webm"},
        ExtensionCase{"TwoBytes", std::nullopt, QByteArray("ID", 2), ""},
        ExtensionCase{"EmptyBody", std::nullopt, {}, ""}),
    [](const testing::TestParamInfo<ExtensionCase>& info) { return std::string(info.param.name); });

} // namespace
} // namespace vorlen
