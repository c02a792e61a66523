// Requests against a peer that accepts and then goes quiet, or answers too slowly: every one ends
// as timed out instead of waiting for ever. The time-outs are made small; nothing here waits long.

#include "quiet_tcp_peer.h"
#include "vorlen_api_client/media_kind.h"
#include "vorlen_api_client/vorlen_api_client.h"
#include "vorlen_api_client/vorlen_api_exception.h"
#include "vorlen_models/downloaded_media.h"
#include "vorlen_models/downloaded_media_file.h"
#include "vorlen_models/meeting.h"
#include "vorlen_models/user.h"

#include <QCoroTask>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace vorlen::test {
namespace {

using namespace std::chrono_literals;

// Generous: a request that ends at all ends long before this.
constexpr int kEndsWithinMs = 20000;

// Shared by a test and the coroutine that start() launches. The flag turns true on success and on
// failure alike, and the exception pointer stays null on success, so a test waits for the flag
// first and only then looks at the pointer.
struct Outcome
{
    bool ended = false;
    std::exception_ptr failure;
};

// Starts the task and lets it run on its own, so that a test can tell "still waiting" from an end.
template <typename T> std::shared_ptr<Outcome> start(QCoro::Task<T> task)
{
    // Both the test and the coroutine own the outcome. A test that returns early on a failed
    // ASSERT leaves the coroutine still running, and it needs something valid to write to.
    auto outcome = std::make_shared<Outcome>();
    // The lambda captures nothing on purpose. Parameters move into the coroutine frame and live as
    // long as it does, while captures would stay in the closure object, which is gone at the end
    // of this statement.
    [](QCoro::Task<T> inner, std::shared_ptr<Outcome> out) -> QCoro::Task<void> {
        try {
            co_await std::move(inner);
        } catch (...) {
            // Kept here because the outer task is discarded: nobody awaits it, so an exception
            // that left the coroutine would go unnoticed.
            out->failure = std::current_exception();
        }
        // Set last, so that whoever sees it true also sees the final failure.
        out->ended = true;
    }(std::move(task), outcome);
    return outcome;
}

// Empty both for a success and for an exception of another type. A caller that must tell the two
// apart also looks at the outcome's own failure pointer.
std::optional<VorlenApiException> apiFailureOf(const Outcome& outcome)
{
    if (!outcome.failure)
        return std::nullopt;
    try {
        std::rethrow_exception(outcome.failure);
    } catch (const VorlenApiException& failure) {
        return failure;
    } catch (...) {
        return std::nullopt;
    }
}

// Announces the body's length but holds none of the body. A peer that then sends fewer bytes
// leaves the client waiting for the rest.
QByteArray mediaHead(qint64 length)
{
    return "HTTP/1.1 200 OK\r\nContent-Type: audio/mp4\r\nContent-Length: " + QByteArray::number(length) +
           "\r\n\r\n";
}

struct SilentCase
{
    const char* name;
    std::function<QCoro::Task<void>(VorlenApiClient&, const QString& folder)> call;
    // True where the user-facing text is expected word for word; false where any non-empty message
    // will do.
    bool mapped;
};

// Found by GoogleTest when it prints a failing parameter; without it the report would show the
// struct's raw bytes.
void PrintTo(const SilentCase& value, std::ostream* out)
{
    *out << value.name;
}

class ApiSilentPeerTest : public ::testing::TestWithParam<SilentCase>
{
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running, so no download is tried
        // without a folder.
        ASSERT_TRUE(m_folder.isValid());
        // The first value limits a plain request as a whole, the second limits how long a transfer
        // may stand still. Both are small here because the cases cover both sorts.
        m_client.setTimeouts({300ms, 300ms});
    }

    QuietTcpPeer m_peer;
    // Declared after the peer because it takes its address from it; members are also destroyed in
    // reverse, so the client goes first.
    VorlenApiClient m_client{m_peer.baseUrl()};
    QTemporaryDir m_folder;
};

TEST_P(ApiSilentPeerTest, APeerThatNeverAnswersEndsAsTimedOut)
{
    const auto outcome = start(GetParam().call(m_client, m_folder.path()));
    // Waiting this way keeps the event loop turning, which the coroutine and its network reply
    // need in order to get anywhere.
    ASSERT_TRUE(QTest::qWaitFor([&] { return outcome->ended; }, kEndsWithinMs)) << "still waiting";
    // Shows that the request did reach the peer, so the time-out is not merely a failure to
    // connect.
    EXPECT_GE(m_peer.connections(), 1);
    const auto failure = apiFailureOf(*outcome);
    ASSERT_TRUE(failure) << "not a VorlenApiException";
    EXPECT_EQ(failure->kind(), VorlenApiException::Kind::timedOut);
    EXPECT_TRUE(failure->isUnreachable());
    EXPECT_FALSE(failure->statusCode());
    if (GetParam().mapped)
        EXPECT_EQ(failure->message(), "Cannot reach the server. Make sure it is running.");
    else
        EXPECT_FALSE(failure->message().isEmpty());
    EXPECT_TRUE(QDir(m_folder.path()).isEmpty()) << "a download left a file behind";
}

QCoro::Task<void> upload(VorlenApiClient& client, QString)
{
    // A local of the coroutine, so the source file stays on disk until the upload has ended, then
    // goes with its folder.
    QTemporaryDir source;
    const QString path = source.filePath(QStringLiteral("meeting.m4a"));
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(QByteArray(256 * 1024, 'a'));
    file.close();
    co_await client.uploadMedia(path, QStringLiteral("meeting.m4a"), MediaKind::microphone,
                                QStringLiteral("m1"), QStringLiteral("audio/mp4"));
}

INSTANTIATE_TEST_SUITE_P(
    Operations, ApiSilentPeerTest,
    ::testing::Values(
        SilentCase{"MappedRequest",
                   [](VorlenApiClient& client, const QString&) -> QCoro::Task<void> { co_await client.me(); },
                   true},
        SilentCase{"RawRequest",
                   [](VorlenApiClient& client, const QString&) -> QCoro::Task<void> {
                       co_await client.listMeetings();
                   },
                   false},
        SilentCase{"RequestWithABody",
                   [](VorlenApiClient& client, const QString&) -> QCoro::Task<void> {
                       co_await client.updateProfile(QStringLiteral("Ada"));
                   },
                   true},
        SilentCase{"Upload", upload, true},
        SilentCase{"DownloadIntoMemory",
                   [](VorlenApiClient& client, const QString&) -> QCoro::Task<void> {
                       co_await client.downloadMedia(QStringLiteral("m1"), MediaKind::microphone);
                   },
                   true},
        SilentCase{"DownloadToAFile",
                   [](VorlenApiClient& client, const QString& folder) -> QCoro::Task<void> {
                       co_await client.downloadMediaToFile(QStringLiteral("m1"), MediaKind::microphone,
                                                           folder, QStringLiteral("m1-audio"),
                                                           QStringLiteral(".m4a"));
                   },
                   true}),
    [](const auto& info) { return std::string(info.param.name); });

// A download that keeps moving takes as long as it needs, even far past the stall time-out; one
// that stops moving halfway fails, and leaves no file.
TEST(ApiStallTest, ADownloadThatKeepsMovingIsNeverCutShort)
{
    QuietTcpPeer peer;
    const QByteArray chunk(4096, 'x');
    constexpr int kChunks = 25;
    // 25 chunks of 4096 bytes make 102400 in all, one every 40 ms: each gap is far below the 250
    // ms stall limit.
    peer.answerWith(mediaHead(chunk.size() * kChunks), chunk, kChunks, 40ms);
    VorlenApiClient client(peer.baseUrl());
    // The whole takes about a second: four times the stall limit, ten times the plain limit.
    client.setTimeouts({100ms, 250ms});
    QTemporaryDir folder;

    const auto outcome =
        start(client.downloadMediaToFile(QStringLiteral("m1"), MediaKind::microphone, folder.path(),
                                         QStringLiteral("m1-audio"), QStringLiteral(".m4a")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return outcome->ended; }, kEndsWithinMs));
    const auto failure = apiFailureOf(*outcome);
    ASSERT_FALSE(outcome->failure) << (failure ? failure->message().toStdString() : "not an API failure");
    EXPECT_EQ(QFileInfo(folder.filePath(QStringLiteral("m1-audio.m4a"))).size(), chunk.size() * kChunks);
}

TEST(ApiStallTest, ADownloadThatStopsHalfwayFailsAndLeavesNothing)
{
    QuietTcpPeer peer;
    const QByteArray chunk(4096, 'x');
    // Announces 409600 bytes but sends only 3 chunks, 12288 bytes, and then stops.
    peer.answerWith(mediaHead(chunk.size() * 100), chunk, 3, 20ms);
    VorlenApiClient client(peer.baseUrl());
    // The stall limit is the short one here, as it is the one that governs a download.
    client.setTimeouts({10s, 300ms});
    QTemporaryDir folder;

    const auto outcome =
        start(client.downloadMediaToFile(QStringLiteral("m1"), MediaKind::microphone, folder.path(),
                                         QStringLiteral("m1-audio"), QStringLiteral(".m4a")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return outcome->ended; }, kEndsWithinMs)) << "still waiting";
    const auto failure = apiFailureOf(*outcome);
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->kind(), VorlenApiException::Kind::timedOut);
    // Hidden entries are asked for as well, so a partial file under a dotted name would be found
    // too.
    EXPECT_TRUE(QDir(folder.path()).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden));
}

// A plain request has one limit for its whole answer: bytes trickling in do not keep it alive.
TEST(ApiStallTest, APlainRequestAnsweredTooSlowlyEndsAtItsLimit)
{
    QuietTcpPeer peer;
    // One byte every 20 ms would take over half an hour for the whole body. The gaps never come
    // near the 10 s stall limit, so only the 300 ms limit on the whole answer can end this in
    // time.
    peer.answerWith("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 100000\r\n\r\n",
                    QByteArray(" "), 100000, 20ms);
    VorlenApiClient client(peer.baseUrl());
    client.setTimeouts({300ms, 10s});

    const auto outcome = start(client.me());
    ASSERT_TRUE(QTest::qWaitFor([&] { return outcome->ended; }, kEndsWithinMs)) << "still waiting";
    const auto failure = apiFailureOf(*outcome);
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->kind(), VorlenApiException::Kind::timedOut);
}

} // namespace
} // namespace vorlen::test
