// Multipart upload streamed from disk and raw media downloads, in memory and streamed to a file.

#include "api_test_fixture.h"
#include "run_task.h"
#include "vorlen_api_client/media_file_download.h"
#include "vorlen_api_client/media_kind.h"
#include "vorlen_api_client/vorlen_api_client.h"
#include "vorlen_api_client/vorlen_api_exception.h"
#include "vorlen_models/downloaded_media.h"
#include "vorlen_models/downloaded_media_file.h"

#include <QCoroTask>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <csignal>
#include <optional>
#include <sys/resource.h>

namespace vorlen::test {
namespace {

// Hashes straight from the open file, so a large upload need not fit in memory. A file that does
// not open fails the test, though a hash, that of no data, is still returned.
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
    // The ASSERT macros return from this function only, so a caller carries on after a failed
    // write, with the failure recorded.
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    QByteArray block(1 << 20, Qt::Uninitialized);
    // A xorshift generator: the seed must not be 0, since 0 would yield zeros for good. The state
    // runs on from block to block, so blocks differ while each run writes the same bytes.
    quint32 state = 2463534242u;
    for (qint64 written = 0; written < size;) {
        for (char& byte : block) {
            state ^= state << 13;
            state ^= state >> 17;
            state ^= state << 5;
            byte = static_cast<char>(state);
        }
        // The last block is cut to what is left: a size of 1000 writes the first 1000 bytes of one
        // block, and 300 MiB + 17 writes 300 full blocks and then 17 bytes.
        const qint64 chunk = std::min<qint64>(block.size(), size - written);
        ASSERT_EQ(file.write(block.constData(), chunk), chunk);
        written += chunk;
    }
}

// Adds a temporary folder to ApiTest for the files to upload and for what the peer receives. It
// goes away with the fixture, so tests share no files.
class ApiMediaTest : public ApiTest
{
protected:
    ApiMediaTest() { m_peer.setUploadDir(m_dir.path().toStdString()); }

    QTemporaryDir m_dir;
};

// The source is called recording.wav on disk while the part must carry m1-microphone.wav, which
// shows that the name passed in is sent, not the one on disk.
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
    // Compares digests, so neither copy of the 314572817 bytes is loaded whole.
    EXPECT_EQ(sha256Of(QString::fromStdString(request.parts[1].filePath)), sha256Of(path));
}

// The codecs parameter holds quotes, a comma and a space, and must reach the peer unchanged.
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

// The list covers a missing slash, an empty subtype, a space for the slash, an empty parameter, a
// parameter without a value and a line break that would start a header of its own.
TEST_F(ApiMediaTest, UnparsableContentTypeFailsBeforeSending)
{
    const QString path = m_dir.filePath(QStringLiteral("a.wav"));
    writePatternFile(path, 10);
    for (const char* type :
         {"audio", "audio/", "audio wav", "audio/wav;", "audio/wav; x", "audio/wav\r\nX-Evil: 1"}) {
        try {
            runTask(m_client->uploadMedia(path, QStringLiteral("a.wav"), MediaKind::microphone,
                                          QStringLiteral("m1"), QString::fromLatin1(type)));
            // ADD_FAILURE rather than FAIL, so that the remaining types are still tried.
            ADD_FAILURE() << "no failure for " << type;
        } catch (const VorlenApiException& e) {
            EXPECT_EQ(e.kind(), VorlenApiException::Kind::invalidRequest) << type;
        }
    }
    EXPECT_TRUE(m_peer.requests().empty());
}

// The path is never written to, and the error text must contain the file name.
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

// The link leads to an existing file of 10 bytes and the folder is named like a recording, so
// neither a missing target nor the extension can explain the refusal.
TEST_F(ApiMediaTest, ALinkOrAFolderInARecordingsPlaceIsRefusedBeforeSending)
{
    const QString target = m_dir.filePath(QStringLiteral("elsewhere.wav"));
    writePatternFile(target, 10);
    const QString link = m_dir.filePath(QStringLiteral("link.wav"));
    ASSERT_TRUE(QFile::link(target, link));
    const QString folder = m_dir.filePath(QStringLiteral("folder.wav"));
    ASSERT_TRUE(QDir().mkpath(folder));
    for (const QString& path : {link, folder}) {
        try {
            runTask(m_client->uploadMedia(path, QStringLiteral("a.wav"), MediaKind::microphone,
                                          QStringLiteral("m1"), QStringLiteral("audio/wav")));
            ADD_FAILURE() << "no failure for " << path.toStdString();
        } catch (const VorlenApiException& e) {
            EXPECT_EQ(e.kind(), VorlenApiException::Kind::invalidRequest) << path.toStdString();
            EXPECT_THAT(e.what(), ::testing::HasSubstr(path.toStdString()));
        }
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

// One scripted answer and what the in-memory download should make of it. Without a type in the
// answer, expectedType is nullopt, which differs from an empty string.
struct DownloadCase
{
    std::string name;
    std::string body;
    std::vector<std::string> contentTypes;
    std::optional<QString> expectedType;
};

// GoogleTest finds this overload through the namespace of the parameter type; without it a failing
// case would be printed as raw bytes.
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

// The binary body is given its length of 14, as a plain literal would end at its first zero byte,
// right after RIFF. The JSON case shows that a body is not parsed on account of its type. The
// lambda makes the case names part of the test names, so they must be unique and free of spaces
// and punctuation.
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

// Two Content-Type values leave the type open, so the download must fail although the status is
// 200, and the exception still reports that 200.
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

// Deterministic bytes that no content rule recognises.
std::string patternBody(std::size_t size)
{
    // size must be at least 1, since the first byte is overwritten below.
    std::string body(size, '\0');
    quint32 state = 88172645u;
    for (char& byte : body) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        // The low bit is set in the byte, not in the state, so the sequence runs on undisturbed;
        // the byte becomes odd, which rules out zero bytes.
        byte = static_cast<char>(state | 0x01);
    }
    body[0] = 'x'; // not an MPEG frame sync or any other signature
    return body;
}

// Adds a folder for downloads, separate from m_dir, so that files() shows just what the download
// and the test itself put there.
class ApiDownloadToFileTest : public ApiMediaTest
{
protected:
    // The fallback extension .mp3 differs from the wav and mp4 that the cases send, so a result
    // ending in .mp3 shows that the fallback was taken.
    DownloadedMediaFile download(std::function<bool()> stillWanted = {})
    {
        return runTask(m_client->downloadMediaToFile(QStringLiteral("m1"), MediaKind::webcam, m_out.path(),
                                                     QStringLiteral("m1-webcam"), QStringLiteral(".mp3"),
                                                     std::move(stillWanted)));
    }

    // Turns the expected exception into a return value. If the download succeeds, the failure is
    // recorded and an empty exception returned, so the caller's checks still run; other exception
    // types pass through.
    VorlenApiException downloadFailure(std::function<bool()> stillWanted = {})
    {
        try {
            download(std::move(stillWanted));
        } catch (const VorlenApiException& e) {
            return e;
        }
        ADD_FAILURE() << "the download did not fail";
        return VorlenApiException(QString());
    }

    // Every name in the folder, hidden ones included.
    QStringList files() const
    {
        // Sorted by name, so the result can be compared with a list as a whole; hidden entries are
        // in it because a leftover temporary file could be one.
        return QDir(m_out.path())
            .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    }

    QByteArray contentOf(const QString& name) const
    {
        QFile file(QDir(m_out.path()).filePath(name));
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
        return file.readAll();
    }

    QTemporaryDir m_out;
};

// fileName is the name expected on disk: the base name m1-webcam plus the extension that the type,
// the first bytes or the fallback decides.
struct FileNameCase
{
    const char* name;
    std::vector<std::string> contentTypes;
    std::string body;
    const char* fileName;
};

void PrintTo(const FileNameCase& c, std::ostream* os)
{
    *os << c.name;
}

class ApiDownloadToFileNameTest : public ApiDownloadToFileTest,
                                  public ::testing::WithParamInterface<FileNameCase>
{};

TEST_P(ApiDownloadToFileNameTest, LandsUnderItsFinalNameWithTheWholeBodyAndNothingElse)
{
    const FileNameCase& c = GetParam();
    m_peer.on("GET", "/v1/meetings/m1/media/webcam", {200, c.body, c.contentTypes});
    const DownloadedMediaFile file = download();

    EXPECT_EQ(files(), QStringList{QString::fromLatin1(c.fileName)}) << "no temporary file stays behind";
    EXPECT_EQ(file.path, QDir(m_out.path()).filePath(QString::fromLatin1(c.fileName)));
    EXPECT_EQ(file.size, qint64(c.body.size()));
    // The type must come back as it was sent: Video/MP4; codecs=avc1 keeps its capitals and
    // parameter, though the extension is plain .mp4.
    EXPECT_EQ(file.contentType, c.contentTypes.empty()
                                    ? std::nullopt
                                    : std::optional<QString>(QString::fromStdString(c.contentTypes.front())));
    EXPECT_EQ(contentOf(QString::fromLatin1(c.fileName)), QByteArray::fromStdString(c.body));
    // Mode 0600 passes; 0644 would fail on ReadGroup and ReadOther.
    EXPECT_EQ(QFileInfo(file.path).permissions() & (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther |
                                                    QFile::WriteOther | QFile::ExeOwner),
              QFile::Permissions{});
    EXPECT_EQ(m_peer.lastRequest().path, "/v1/meetings/m1/media/webcam");
}

// The cases follow the order of choice: a known type wins even over a body that is not audio, then
// the first bytes count, as RIFF and WAVE do under application/octet-stream, and last comes the
// fallback. The RIFF body needs its length of 20 because of its zero bytes. The large body has
// 5242887 bytes.
INSTANTIATE_TEST_SUITE_P(
    Responses, ApiDownloadToFileNameTest,
    ::testing::Values(
        FileNameCase{"WavType", {"audio/wav"}, "not really audio", "m1-webcam.wav"},
        FileNameCase{"Mp4TypeWithParameter", {"Video/MP4; codecs=avc1"}, "frames", "m1-webcam.mp4"},
        FileNameCase{"UnknownTypeTellsByFirstBytes",
                     {"application/octet-stream"},
                     std::string("RIFF\x10\0\0\0WAVEfmt data", 20),
                     "m1-webcam.wav"},
        FileNameCase{
            "UnknownTypeAndBytesTakeTheFallback", {"application/octet-stream"}, "????", "m1-webcam.mp3"},
        FileNameCase{"NoTypeNoBody", {}, "", "m1-webcam.mp3"},
        // Larger than the read buffer, so it arrives in many pieces.
        FileNameCase{"LargerThanTheReadBuffer", {"video/mp4"}, patternBody((5u << 20) + 7), "m1-webcam.mp4"}),
    [](const auto& info) { return info.param.name; });

struct FailureCase
{
    const char* name;
    ScriptedResponse response;
    std::optional<std::size_t> dropAfter; // bytes sent before the connection drops
};

void PrintTo(const FailureCase& c, std::ostream* os)
{
    *os << c.name;
}

class ApiDownloadToFileFailureTest : public ApiDownloadToFileTest,
                                     public ::testing::WithParamInterface<FailureCase>
{};

// Takes the in-memory download as the yardstick: both run against the same script, and kind,
// message, status and code must agree.
TEST_P(ApiDownloadToFileFailureTest, FailsAsTheInMemoryDownloadAndLeavesTheOlderFileAlone)
{
    m_peer.on("GET", "/v1/meetings/m1/media/webcam", GetParam().response);
    if (GetParam().dropAfter)
        m_peer.dropAfter("GET", "/v1/meetings/m1/media/webcam", *GetParam().dropAfter);
    {
        // Has the name a successful video/mp4 download would take, so an early overwrite or a
        // removal of the target would show. The block closes the file, which puts its text on disk
        // before the download starts.
        QFile older(QDir(m_out.path()).filePath(QStringLiteral("m1-webcam.mp4")));
        ASSERT_TRUE(older.open(QIODevice::WriteOnly));
        older.write("older download");
    }
    // Braces, since expected(QString()) would declare a function.
    VorlenApiException expected{QString()};
    try {
        runTask(m_client->downloadMedia(QStringLiteral("m1"), MediaKind::webcam));
        FAIL() << "the in-memory download did not fail";
    } catch (const VorlenApiException& e) {
        expected = e;
    }

    const VorlenApiException failure = downloadFailure();
    EXPECT_EQ(failure.kind(), expected.kind());
    EXPECT_EQ(failure.message(), expected.message());
    EXPECT_EQ(failure.statusCode(), expected.statusCode());
    EXPECT_EQ(failure.code(), expected.code());
    EXPECT_EQ(files(), QStringList{QStringLiteral("m1-webcam.mp4")}) << "no temporary or partial file";
    EXPECT_EQ(contentOf(QStringLiteral("m1-webcam.mp4")), QByteArray("older download"));
}

// The last case sends 1572864 of 4194304 bytes, so the connection ends after part of the body has
// gone out.
INSTANTIATE_TEST_SUITE_P(
    Responses, ApiDownloadToFileFailureTest,
    ::testing::Values(
        FailureCase{"NotFoundWithServerText",
                    {404, R"({"error":"No webcam recording","code":"NO_MEDIA"})", {"application/json"}},
                    std::nullopt},
        FailureCase{
            "ServerErrorWithoutText", {500, R"({"message":"boom"})", {"application/json"}}, std::nullopt},
        FailureCase{"RepeatedContentType", {200, "data", {"video/mp4", "audio/wav"}}, std::nullopt},
        FailureCase{"ConnectionDroppedMidBody", {200, patternBody(4u << 20), {"video/mp4"}}, (3u << 20) / 2}),
    [](const auto& info) { return info.param.name; });

// Pins the actual text, status and code; the comparison with the in-memory download would also
// pass if both were wrong in the same way.
TEST_F(ApiDownloadToFileTest, MappedFailureKeepsTheServerTextStatusAndCode)
{
    m_peer.on("GET", "/v1/meetings/m1/media/webcam",
              {404, R"({"error":"No webcam recording","code":"NO_MEDIA"})", {"application/json"}});
    const VorlenApiException failure = downloadFailure();
    EXPECT_EQ(failure.message(), QStringLiteral("No webcam recording"));
    EXPECT_EQ(failure.statusCode(), 404);
    EXPECT_EQ(failure.code(), QStringLiteral("NO_MEDIA"));
    EXPECT_TRUE(files().isEmpty());
}

// The callback says no from its first call. How often it is asked is left open, so the test
// requires one call at least.
TEST_F(ApiDownloadToFileTest, ADownloadNoLongerWantedIsCancelledAndLeavesNothing)
{
    m_peer.on("GET", "/v1/meetings/m1/media/webcam", {200, patternBody(3u << 20), {"video/mp4"}});
    int asked = 0;
    const VorlenApiException failure = downloadFailure([&asked] {
        ++asked;
        return false;
    });
    EXPECT_EQ(failure.kind(), VorlenApiException::Kind::cancelled);
    EXPECT_GE(asked, 1);
    EXPECT_TRUE(files().isEmpty());
}

// A disk without room: the download fails as noSpace, before anything is sent when not even the
// reserve is free, and leaves nothing of its own behind; a file from before stays as it was.
struct NoRoomCase
{
    const char* name;
    qint64 freeBeyondReserve; // what the folder reports free, less the reserve
    bool sent;
};

void PrintTo(const NoRoomCase& c, std::ostream* os)
{
    *os << c.name;
}

class ApiDownloadNoRoomTest : public ApiDownloadToFileTest, public ::testing::WithParamInterface<NoRoomCase>
{};

TEST_P(ApiDownloadNoRoomTest, FailsAsNoSpaceAndLeavesOnlyTheOlderFile)
{
    const std::string body = patternBody(1u << 20);
    m_peer.on("GET", "/v1/meetings/m1/media/webcam", {200, body, {"video/mp4"}});
    QFile older(QDir(m_out.path()).filePath(QStringLiteral("m1-webcam.mp4")));
    ASSERT_TRUE(older.open(QIODevice::WriteOnly));
    older.write("older");
    older.close();
    QStringList askedFor;
    // The probe reports this same figure however much has been written, so the outcome depends on
    // the case alone.
    const qint64 reported = MediaFileDownload::kReserveBytes + GetParam().freeBeyondReserve;
    m_client->setFreeSpaceProbe([&](const QString& folder) {
        askedFor << folder;
        return reported;
    });

    const VorlenApiException failure = downloadFailure();
    EXPECT_EQ(failure.kind(), VorlenApiException::Kind::noSpace) << failure.message().toStdString();
    EXPECT_FALSE(askedFor.isEmpty());
    // The space must be asked for on the target folder itself, as another folder could lie on a
    // different disk.
    for (const QString& folder : askedFor)
        EXPECT_EQ(folder, m_out.path());
    // Without even the reserve the client must refuse on its own; with the reserve free the
    // request goes out once.
    EXPECT_EQ(m_peer.requests().size(), GetParam().sent ? 1u : 0u);
    EXPECT_EQ(files(), QStringList{QStringLiteral("m1-webcam.mp4")});
    EXPECT_EQ(contentOf(QStringLiteral("m1-webcam.mp4")), "older");
}

// -1 is one byte short of the reserve. 0 and 524288 clear the reserve but leave too little for the
// body of 1048576 bytes on top of it.
INSTANTIATE_TEST_SUITE_P(Disks, ApiDownloadNoRoomTest,
                         ::testing::Values(NoRoomCase{"NotEvenTheReserve", -1, false},
                                           NoRoomCase{"NothingBeyondTheReserve", 0, true},
                                           NoRoomCase{"LessThanTheBody", 512 * 1024, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// The counterpart at the exact border: free space equal to reserve plus body must do, so a
// comparison that asks for one byte more fails here.
TEST_F(ApiDownloadToFileTest, RoomForTheBodyAndTheReserveIsEnough)
{
    const std::string body = patternBody(1u << 20);
    m_peer.on("GET", "/v1/meetings/m1/media/webcam", {200, body, {"video/mp4"}});
    m_client->setFreeSpaceProbe(
        [&](const QString&) { return MediaFileDownload::kReserveBytes + qint64(body.size()); });
    const DownloadedMediaFile file = download();
    EXPECT_EQ(file.size, qint64(body.size()));
    EXPECT_EQ(files(), QStringList{QStringLiteral("m1-webcam.mp4")});
}

// The disk fills while the body arrives (here: the file-size limit of this process, which a
// normal user may lower too): the download stops as noSpace and leaves nothing.
TEST_F(ApiDownloadToFileTest, ADiskThatFillsMidwayStopsTheDownloadAndLeavesNothing)
{
    m_peer.on("GET", "/v1/meetings/m1/media/webcam", {200, patternBody(4u << 20), {"video/mp4"}});
    rlimit previous{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &previous), 0);
    // A write beyond the limit raises SIGXFSZ, which ends the process by default. With the signal
    // ignored the write fails with EFBIG instead, and the download can report it. So this comes
    // before the limit is lowered, and the old handler returns after the limit is lifted.
    const auto previousSignal = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limited = previous;
    // Lowers the soft limit to 262144 bytes, far below the body of 4194304. The hard limit stays,
    // so the old value can be restored without privileges.
    limited.rlim_cur = 256 * 1024;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limited), 0);
    // Holds the exception until limit and signal are restored; the checks come after that, since
    // the limit binds the whole process and a failed ASSERT returns at once.
    std::optional<VorlenApiException> failure;
    try {
        download();
    } catch (const VorlenApiException& e) {
        failure = e;
    }
    ::setrlimit(RLIMIT_FSIZE, &previous);
    std::signal(SIGXFSZ, previousSignal);

    ASSERT_TRUE(failure) << "the download did not fail";
    EXPECT_EQ(failure->kind(), VorlenApiException::Kind::noSpace) << failure->message().toStdString();
    EXPECT_TRUE(files().isEmpty()) << files().join(u' ').toStdString();
}

// A step up, a separator, an empty name and a bare ".." are refused as base names.
TEST_F(ApiDownloadToFileTest, ANameThatLeavesTheFolderIsRefusedBeforeAnyRequest)
{
    for (const char* baseName : {"../m1-webcam", "a/b", "", ".."}) {
        try {
            runTask(m_client->downloadMediaToFile(QStringLiteral("m1"), MediaKind::webcam, m_out.path(),
                                                  QString::fromLatin1(baseName), QStringLiteral(".mp4")));
            ADD_FAILURE() << baseName;
        } catch (const VorlenApiException& e) {
            EXPECT_EQ(e.kind(), VorlenApiException::Kind::invalidRequest) << baseName;
        }
    }
    // The extension is part of the file name too, so a path in it must be refused as well.
    EXPECT_THROW(runTask(m_client->downloadMediaToFile(QStringLiteral("m1"), MediaKind::webcam, m_out.path(),
                                                       QStringLiteral("m1-webcam"), QStringLiteral("/../x"))),
                 VorlenApiException);
    EXPECT_TRUE(m_peer.requests().empty());
    EXPECT_TRUE(files().isEmpty());
}

} // namespace
} // namespace vorlen::test
