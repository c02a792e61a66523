/*
 * Opens real files in MpvMediaPlayer and checks how each open ends: with a duration, with a
 * StateError, or with the player's own destruction. An open runs as a coroutine that stores the
 * error's text and then sets a flag, and the test reads that flag at once or waits for it through
 * the event loop. The loopback HTTP peer records its requests, so a player that followed an
 * address would show up there. The numeric locale and the null audio output are set before a
 * player is constructed.
 */
#include "loopback_http_peer.h"
#include "test_media.h"
#include "vorlen_client/services/playback/mpv_media_player.h"
#include "vorlen_client/utils/state_error.h"

#include <QCoroTask>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <clocale>
#include <gtest/gtest.h>
#include <memory>
#include <optional>

namespace vorlen {
namespace {

// A player that goes while a file opens ends the open with its own failure, and the waiting
// flow touches nothing of it afterwards.
TEST(MpvMediaPlayerLifetime, DestroyingAPlayerWhileItOpensEndsTheOpenWithItsFailure)
{
    // libmpv refuses to create a handle unless LC_NUMERIC is "C", and the Qt application object
    // may have taken another locale from the environment.
    std::setlocale(LC_NUMERIC, "C");
    MpvMediaPlayer::setAudioOutput(QStringLiteral("null"));
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("tone.wav"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    const std::string tone = test::toneWav(500);
    // The length is passed along because WAV data holds zero bytes, at which a plain C string
    // would end.
    file.write(tone.data(), qint64(tone.size()));
    file.close();

    auto player = std::make_unique<MpvMediaPlayer>(MpvMediaPlayer::Output::audioOnly);
    bool ended = false;
    std::optional<QString> failure;
    // The coroutine reaches its captures through this closure, so the closure has to live until
    // the coroutine has ended.
    auto watch = [&]() -> QCoro::Task<void> {
        try {
            co_await player->open(path);
        } catch (const StateError& error) {
            failure = QString::fromUtf8(error.what());
        }
        ended = true;
    };
    // A QCoro task starts running when it is called, so on return the open is already under way
    // and suspended.
    QCoro::Task<void> opening = watch();
    EXPECT_FALSE(ended) << "the answer comes through the event loop";
    // No event loop runs between this line and the checks: the destructor itself has to resume the
    // waiting coroutine with the error.
    player.reset();
    EXPECT_TRUE(ended);
    EXPECT_EQ(failure, QStringLiteral("The media player was closed"));
}

// What a downloaded file could ask of the player beyond being played: other files, or the network.
struct LureCase
{
    const char* name;
    const char* fileName;
    // %1: a playable file next to it, %2: an address on the peer
    const char* content;
};

// GoogleTest finds this by the argument's namespace and prints the case's name in place of the
// struct's raw bytes.
void PrintTo(const LureCase& value, std::ostream* out)
{
    *out << value.name;
}

// Both targets a lure can name are playable, the second file and the peer's answer, so a failed
// open cannot be blamed on a broken target.
class MpvFilesOnlyTest : public ::testing::TestWithParam<LureCase>
{
protected:
    void SetUp() override
    {
        std::setlocale(LC_NUMERIC, "C");
        MpvMediaPlayer::setAudioOutput(QStringLiteral("null"));
        // A fatal failure in SetUp keeps the test body from running.
        ASSERT_TRUE(m_dir.isValid());
        m_tone = m_dir.filePath(QStringLiteral("second.wav"));
        write(m_tone, QByteArray::fromStdString(test::toneWav(1500)));
        m_peer.setDefault({200, test::toneWav(1500), {"audio/wav"}});
    }

    // The file closes when it goes out of scope, so the bytes are on disk once this returns. It
    // returns void because the ASSERT macros need that.
    static void write(const QString& path, const QByteArray& bytes)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    // Opens path and waits for the open to end; the failure's text, or none when it opened.
    std::optional<QString> open(MpvMediaPlayer& player, const QString& path)
    {
        bool ended = false;
        std::optional<QString> failure;
        auto opening = [&]() -> QCoro::Task<void> {
            try {
                co_await player.open(path);
            } catch (const StateError& error) {
                failure = QString::fromUtf8(error.what());
            }
            ended = true;
        }();
        // EXPECT and not ASSERT, since this function returns a value.
        EXPECT_TRUE(QTest::qWaitFor([&] { return ended; }, 20000)) << "the open never ended";
        return failure;
    }

    QTemporaryDir m_dir;
    QString m_tone;
    test::LoopbackHttpPeer m_peer;
};

TEST_P(MpvFilesOnlyTest, AFileThatPointsElsewhereIsNotFollowed)
{
    MpvMediaPlayer player(MpvMediaPlayer::Output::audioOnly);
    // The file it would lead to plays when opened itself.
    ASSERT_EQ(open(player, m_tone), std::nullopt);
    EXPECT_NEAR(double(player.duration()), 1500.0, 100.0);

    const QString lure = m_dir.filePath(QString::fromUtf8(GetParam().fileName));
    const QString address = QString::fromStdString(m_peer.baseUrl()) + QStringLiteral("/media/second.wav");
    // For EditList this writes the header line and then the path of second.wav followed by
    // ",0,1.5".
    write(lure, QString::fromUtf8(GetParam().content)
                    .replace(QStringLiteral("%1"), m_tone)
                    .replace(QStringLiteral("%2"), address)
                    .toUtf8());
    // A second player, so that nothing left from opening the tone can count as the lure's result.
    MpvMediaPlayer fresh(MpvMediaPlayer::Output::audioOnly);
    const std::optional<QString> failure = open(fresh, lure);
    EXPECT_TRUE(failure) << "opened with a duration of " << fresh.duration() << " ms";
    // Checked apart from the failure: a player could ask the peer first and fail afterwards.
    EXPECT_TRUE(m_peer.requests().empty()) << "the player reached the network";
}

// The cases vary the format, the target and the file name; PlaylistNamedAsMedia puts playlist text
// behind an .mp3 name, so judging by the extension alone would not pass. The last argument turns
// the case name into a part of the test name, so names must be unique and made of letters, digits
// or underscores.
INSTANTIATE_TEST_SUITE_P(
    Lures, MpvFilesOnlyTest,
    ::testing::Values(LureCase{"PlaylistOfAFile", "list.m3u", "%1\n"},
                      LureCase{"PlaylistOfAnAddress", "list.m3u", "%2\n"},
                      LureCase{"ExtendedPlaylist", "list.m3u",
                               "#EXTM3U\n#EXTINF:1,Second\n%1\n#EXTINF:1,Net\n%2\n"},
                      LureCase{"PlaylistNamedAsMedia", "meeting.mp3", "#EXTM3U\n#EXTINF:1,Net\n%2\n"},
                      LureCase{"StreamPlaylist", "meeting.m3u8",
                               "#EXTM3U\n#EXT-X-VERSION:3\n#EXT-X-TARGETDURATION:2\n#EXT-X-MEDIA-SEQUENCE:0\n"
                               "#EXTINF:1.5,\n%2\n#EXT-X-ENDLIST\n"},
                      LureCase{"LocalStreamPlaylist", "meeting.m3u8",
                               "#EXTM3U\n#EXT-X-VERSION:3\n#EXT-X-TARGETDURATION:2\n#EXT-X-MEDIA-SEQUENCE:0\n"
                               "#EXTINF:1.5,\n%1\n#EXT-X-ENDLIST\n"},
                      LureCase{"EditList", "meeting.edl", "# mpv EDL v0\n%1,0,1.5\n"},
                      LureCase{"PlsPlaylist", "list.pls", "[playlist]\nFile1=%2\nNumberOfEntries=1\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// Only a whole local path is opened: the player would take an address for one.
TEST(MpvFilesOnly, AnAddressIsNotOpened)
{
    std::setlocale(LC_NUMERIC, "C");
    MpvMediaPlayer::setAudioOutput(QStringLiteral("null"));
    test::LoopbackHttpPeer peer;
    // The address would give a playable tone, so the failure has to come from turning the address
    // down.
    peer.setDefault({200, test::toneWav(1500), {"audio/wav"}});
    MpvMediaPlayer player(MpvMediaPlayer::Output::audioOnly);
    bool ended = false;
    std::optional<QString> failure;
    auto opening = [&]() -> QCoro::Task<void> {
        try {
            co_await player.open(QString::fromStdString(peer.baseUrl()) + QStringLiteral("/x.wav"));
        } catch (const StateError& error) {
            failure = QString::fromUtf8(error.what());
        }
        ended = true;
    }();
    ASSERT_TRUE(QTest::qWaitFor([&] { return ended; }, 20000));
    EXPECT_TRUE(failure);
    EXPECT_TRUE(peer.requests().empty());
}

} // namespace
} // namespace vorlen
