/*
 * Prepares a server with a signed-in account and lets tests wait for asynchronous results. The
 * constructor signs up first, and the token it keeps authorises the later calls; a meeting has to
 * be created before media can be uploaded under its id.
 */
#include "playback_test_support.h"

#include "vorlen_client/services/playback/mpv_media_player.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <cmath>
#include <cstdint>
#include <httplib.h>

namespace vorlen::test {

bool waitUntil(const std::function<bool()>& condition, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        // Events have to be processed while waiting: a plain sleep would hold up queued work on
        // this thread that the condition may depend on.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

PlaybackServerTest::PlaybackServerTest()
{
    // Set here because this constructor runs before the members of derived fixtures, and so before
    // their players exist.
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
    // ASSERT leaves only this function; the calling test carries on.
    ASSERT_TRUE(reply);
    ASSERT_EQ(reply->status, 200) << reply->body;
}

} // namespace vorlen::test
