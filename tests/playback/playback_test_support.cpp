#include "playback_test_support.h"

#include "vorlen_client/services/playback/mpv_media_player.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <cmath>
#include <cstdint>
#include <httplib.h>

namespace vorlen::test {

std::string toneWav(int milliseconds)
{
    const std::uint32_t rate = 16000;
    const std::uint32_t samples = rate * std::uint32_t(milliseconds) / 1000;
    std::string wav = "RIFF";
    auto le32 = [&wav](std::uint32_t v) {
        for (int i = 0; i < 4; ++i)
            wav.push_back(char((v >> (8 * i)) & 0xff));
    };
    le32(36 + samples * 2);
    wav += "WAVEfmt ";
    le32(16);
    wav += std::string("\x01\x00\x01\x00", 4);
    le32(rate);
    le32(rate * 2);
    wav += std::string("\x02\x00\x10\x00", 4);
    wav += "data";
    le32(samples * 2);
    for (std::uint32_t i = 0; i < samples; ++i) {
        const auto sample = std::int16_t(8000 * std::sin(2 * M_PI * 440.0 * i / rate));
        wav.push_back(char(sample & 0xff));
        wav.push_back(char((sample >> 8) & 0xff));
    }
    return wav;
}

bool waitUntil(const std::function<bool()>& condition, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

PlaybackServerTest::PlaybackServerTest()
{
    MpvMediaPlayer::setAudioOutput(QStringLiteral("null"));
    m_token = m_server.signUp("playback@example.test");
}

QString PlaybackServerTest::baseUrl() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(m_server.port());
}

QString PlaybackServerTest::createMeeting(const std::string& name)
{
    const DevServer::Reply reply = m_server.call("POST", "/v1/meetings", m_token,
                                                 nlohmann::json{{"displayName", name},
                                                                {"folderId", nullptr},
                                                                {"includeCamera", false},
                                                                {"includeSystemAudio", false}});
    EXPECT_LT(reply.status, 300) << reply.raw;
    return QString::fromStdString(reply.body["id"].get<std::string>());
}

void PlaybackServerTest::upload(const QString& meetingId, const std::string& kind, const std::string& bytes,
                                const std::string& fileName, const std::string& contentType)
{
    httplib::MultipartFormDataItems items = {{"kind", kind, "", ""}, {"file", bytes, fileName, contentType}};
    const auto reply = m_server.client()->Post("/v1/meetings/" + meetingId.toStdString() + "/media",
                                               {{"Authorization", "Bearer " + m_token}}, items);
    ASSERT_TRUE(reply);
    ASSERT_EQ(reply->status, 200) << reply->body;
}

} // namespace vorlen::test
