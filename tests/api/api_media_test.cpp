// Multipart upload streamed from disk and raw media downloads.

#include "api_test_fixture.h"
#include "run_task.h"
#include "vorlen_api_client/media_kind.h"
#include "vorlen_api_client/vorlen_api_client.h"
#include "vorlen_api_client/vorlen_api_exception.h"
#include "vorlen_models/downloaded_media.h"

#include <QCoroTask>
#include <QCryptographicHash>
#include <QFile>
#include <QTemporaryDir>

namespace vorlen::test {
namespace {

QByteArray sha256Of(const QString& path)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(&file);
    return hash.result();
}

// Deterministic, incompressible-looking content, written in blocks so the test stays light.
void writePatternFile(const QString& path, qint64 size)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    QByteArray block(1 << 20, Qt::Uninitialized);
    quint32 state = 2463534242u;
    for (qint64 written = 0; written < size;) {
        for (char& byte : block) {
            state ^= state << 13;
            state ^= state >> 17;
            state ^= state << 5;
            byte = static_cast<char>(state);
        }
        const qint64 chunk = std::min<qint64>(block.size(), size - written);
        ASSERT_EQ(file.write(block.constData(), chunk), chunk);
        written += chunk;
    }
}

class ApiMediaTest : public ApiTest
{
protected:
    ApiMediaTest() { m_peer.setUploadDir(m_dir.path().toStdString()); }

    QTemporaryDir m_dir;
};

TEST_F(ApiMediaTest, LargeUploadArrivesByteIdenticalAsTwoParts)
{
    const QString path = m_dir.filePath(QStringLiteral("recording.wav"));
    const qint64 size = 300ll * 1024 * 1024 + 17; // not a multiple of any buffer size
    writePatternFile(path, size);

    runTask(m_client->uploadMedia(path, QStringLiteral("m1-microphone.wav"), MediaKind::microphone,
                                  QStringLiteral("m1"), QStringLiteral("audio/wav")));

    const RecordedRequest request = m_peer.lastRequest();
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.path, "/v1/meetings/m1/media");
    EXPECT_THAT(request.header("Content-Type"), ::testing::StartsWith("multipart/form-data; boundary="));
    ASSERT_EQ(request.parts.size(), 2u);
    EXPECT_EQ(request.parts[0].name, "kind");
    EXPECT_EQ(request.parts[0].value, "microphone");
    EXPECT_EQ(request.parts[1].name, "file");
    EXPECT_EQ(request.parts[1].fileName, "m1-microphone.wav");
    EXPECT_EQ(request.parts[1].contentType, "audio/wav");
    EXPECT_EQ(static_cast<qint64>(request.parts[1].size), size);
    EXPECT_EQ(sha256Of(QString::fromStdString(request.parts[1].filePath)), sha256Of(path));
}

TEST_F(ApiMediaTest, UploadSendsKindAndContentTypeAsGiven)
{
    const QString path = m_dir.filePath(QStringLiteral("cam.mp4"));
    writePatternFile(path, 1000);
    runTask(m_client->uploadMedia(path, QStringLiteral("m1-webcam.mp4"), MediaKind::webcam,
                                  QStringLiteral("m1"),
                                  QStringLiteral("video/mp4; codecs=\"avc1.42E01E, mp4a.40.2\"")));
    const RecordedRequest request = m_peer.lastRequest();
    ASSERT_EQ(request.parts.size(), 2u);
    EXPECT_EQ(request.parts[0].value, "webcam");
    EXPECT_EQ(request.parts[1].contentType, "video/mp4; codecs=\"avc1.42E01E, mp4a.40.2\"");
}

TEST_F(ApiMediaTest, UnparsableContentTypeFailsBeforeSending)
{
    const QString path = m_dir.filePath(QStringLiteral("a.wav"));
    writePatternFile(path, 10);
    for (const char* type :
         {"audio", "audio/", "audio wav", "audio/wav;", "audio/wav; x", "audio/wav\r\nX-Evil: 1"}) {
        try {
            runTask(m_client->uploadMedia(path, QStringLiteral("a.wav"), MediaKind::microphone,
                                          QStringLiteral("m1"), QString::fromLatin1(type)));
            ADD_FAILURE() << "no failure for " << type;
        } catch (const VorlenApiException& e) {
            EXPECT_EQ(e.kind(), VorlenApiException::Kind::invalidRequest) << type;
        }
    }
    EXPECT_TRUE(m_peer.requests().empty());
}

TEST_F(ApiMediaTest, MissingFileFailsWithItsPathBeforeSending)
{
    const QString path = m_dir.filePath(QStringLiteral("gone.wav"));
    try {
        runTask(m_client->uploadMedia(path, QStringLiteral("gone.wav"), MediaKind::system,
                                      QStringLiteral("m1"), QStringLiteral("audio/wav")));
        FAIL() << "no failure";
    } catch (const VorlenApiException& e) {
        EXPECT_EQ(e.kind(), VorlenApiException::Kind::invalidRequest);
        EXPECT_THAT(e.what(), ::testing::HasSubstr("gone.wav"));
    }
    EXPECT_TRUE(m_peer.requests().empty());
}

TEST_F(ApiMediaTest, UploadFailureIsMapped)
{
    const QString path = m_dir.filePath(QStringLiteral("a.wav"));
    writePatternFile(path, 4096);
    m_peer.setDefault({413, R"({"error":"File too large","code":"TOO_LARGE"})"});
    try {
        runTask(m_client->uploadMedia(path, QStringLiteral("a.wav"), MediaKind::microphone,
                                      QStringLiteral("m1"), QStringLiteral("audio/wav")));
        FAIL() << "no failure";
    } catch (const VorlenApiException& e) {
        EXPECT_EQ(e.message(), "File too large");
        EXPECT_EQ(e.statusCode(), 413);
    }
}

struct DownloadCase
{
    std::string name;
    std::string body;
    std::vector<std::string> contentTypes;
    std::optional<QString> expectedType;
};

void PrintTo(const DownloadCase& c, std::ostream* os)
{
    *os << c.name;
}

class ApiDownloadTest : public ApiMediaTest, public ::testing::WithParamInterface<DownloadCase>
{};

TEST_P(ApiDownloadTest, KeepsBytesAndContentType)
{
    const DownloadCase& c = GetParam();
    m_peer.on("GET", "/v1/meetings/m1/media/webcam", {200, c.body, c.contentTypes});
    const DownloadedMedia media = runTask(m_client->downloadMedia(QStringLiteral("m1"), MediaKind::webcam));
    EXPECT_EQ(media.bytes, QByteArray::fromStdString(c.body));
    EXPECT_EQ(media.contentType, c.expectedType);
}

INSTANTIATE_TEST_SUITE_P(
    Responses, ApiDownloadTest,
    ::testing::Values(DownloadCase{"NoBodyNoType", "", {}, std::nullopt},
                      DownloadCase{"NoBodyWithType", "", {"video/mp4"}, QStringLiteral("video/mp4")},
                      DownloadCase{"BinaryBody",
                                   std::string("RIFF\0\0\0\0WAVE\xff\x00", 14),
                                   {"audio/wav"},
                                   QStringLiteral("audio/wav")},
                      DownloadCase{"JsonTypedBodyStaysBytes",
                                   "{\"a\":1}",
                                   {"application/json"},
                                   QStringLiteral("application/json")}),
    [](const auto& info) { return info.param.name; });

TEST_F(ApiMediaTest, RepeatedContentTypeFailsTheDownload)
{
    m_peer.on("GET", "/v1/meetings/m1/media/microphone", {200, "data", {"audio/wav", "audio/mpeg"}});
    try {
        runTask(m_client->downloadMedia(QStringLiteral("m1"), MediaKind::microphone));
        FAIL() << "no failure";
    } catch (const VorlenApiException& e) {
        EXPECT_FALSE(e.message().isEmpty());
        EXPECT_EQ(e.statusCode(), 200);
    }
}

TEST_F(ApiMediaTest, DownloadFailureIsMapped)
{
    m_peer.setDefault({404, R"({"error":"No webcam recording"})"});
    try {
        runTask(m_client->downloadMedia(QStringLiteral("m1"), MediaKind::webcam));
        FAIL() << "no failure";
    } catch (const VorlenApiException& e) {
        EXPECT_EQ(e.message(), "No webcam recording");
        EXPECT_EQ(e.statusCode(), 404);
    }
}

} // namespace
} // namespace vorlen::test
