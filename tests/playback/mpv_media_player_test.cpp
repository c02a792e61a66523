#include "test_media.h"
#include "vorlen_client/services/playback/mpv_media_player.h"
#include "vorlen_client/utils/state_error.h"

#include <QCoroTask>
#include <QFile>
#include <QTemporaryDir>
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
    std::setlocale(LC_NUMERIC, "C");
    MpvMediaPlayer::setAudioOutput(QStringLiteral("null"));
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("tone.wav"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    const std::string tone = test::toneWav(500);
    file.write(tone.data(), qint64(tone.size()));
    file.close();

    auto player = std::make_unique<MpvMediaPlayer>(MpvMediaPlayer::Output::audioOnly);
    bool ended = false;
    std::optional<QString> failure;
    auto watch = [&]() -> QCoro::Task<void> {
        try {
            co_await player->open(path);
        } catch (const StateError& error) {
            failure = QString::fromUtf8(error.what());
        }
        ended = true;
    };
    QCoro::Task<void> opening = watch();
    EXPECT_FALSE(ended) << "the answer comes through the event loop";
    player.reset();
    EXPECT_TRUE(ended);
    EXPECT_EQ(failure, QStringLiteral("The media player was closed"));
}

} // namespace
} // namespace vorlen
