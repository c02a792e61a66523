/*
 * Sends the server slow, unauthorised and badly framed requests and checks that it lets those
 * peers go, keeps answering others and never runs leftover bytes as a second request. The requests
 * are written by hand over loopback sockets: connectTo opens one, trickle feeds it a byte at a
 * time until a shared deadline, and rawAnswer collects everything up to the close. The slow and
 * unauthorised tests each start their own server. The framing cases share one, so each ends with
 * an ordinary call to show that the server is still there for the next.
 */
#include "dev_server.h"
#include "raw_http.h"

#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <future>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

using nlohmann::json;
using vorlen::test::DevServer;
using vorlen::test::rawExchange;

namespace {

using Clock = std::chrono::steady_clock;

// Returns a connected IPv4 loopback socket that the caller must close, or -1 with nothing left
// open. A failed socket() skips the connect and falls through to the last return, which hands back
// its -1.
int connectTo(int port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// A peer that sends `head` at once, then `trickle` a byte every `every` until the server closes
// the connection or `give_up` passes. Tells whether the server closed it first.
bool trickle(int port, const std::string& head, const std::string& trickle, std::chrono::milliseconds every,
             Clock::time_point giveUp, std::atomic<int>& connected)
{
    const int fd = connectTo(port);
    if (fd < 0)
        return false;
    // Counted only once the connect has succeeded, so a failed peer never adds to the number the
    // test waits for. The kernel may complete a connect before the server accepts it.
    ++connected;
    bool closedByServer = false;
    ::send(fd, head.data(), head.size(), MSG_NOSIGNAL);
    // The index wraps round, so the text repeats for as long as the peer lives. The text must not
    // be empty, or the modulo would divide by zero.
    for (size_t i = 0; Clock::now() < giveUp; i = (i + 1) % trickle.size()) {
        // MSG_NOSIGNAL turns a write to a closed connection into an error return; without it
        // SIGPIPE would end the whole test process.
        if (::send(fd, trickle.data() + i, 1, MSG_NOSIGNAL) != 1) {
            closedByServer = true;
            break;
        }
        // The poll is both the pause between bytes and the watch for an answer: silence for
        // `every` leads to the next byte, while data or a hang-up ends the wait at once.
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, static_cast<int>(every.count())) > 0) {
            // Drained without blocking: recv returns -1 as soon as nothing is waiting, so a
            // connection that stays open cannot hold the peer here past its deadline.
            char buffer[4096];
            // An answer, or the end: either way the server let go of this peer.
            while (::recv(fd, buffer, sizeof buffer, MSG_DONTWAIT) > 0) {
            }
            closedByServer = true;
            break;
        }
    }
    ::close(fd);
    return closedByServer;
}

// Everything the server sends back for `bytes` until it closes the connection.
std::string rawAnswer(int port, const std::string& bytes)
{
    const int fd = connectTo(port);
    std::string answer;
    if (fd < 0)
        return answer;
    ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    // These reads block with no timeout, so the function returns only when the server closes or
    // the connection fails. Use it for requests that lead to a close.
    char buffer[4096];
    for (ssize_t n; (n = ::recv(fd, buffer, sizeof buffer, 0)) > 0;)
        answer.append(buffer, static_cast<size_t>(n));
    ::close(fd);
    return answer;
}

TEST(SlowPeerTest, TricklingHeadersAndSlowUploadsLeaveTheServerAnswering)
{
    DevServer server;
    const std::string token = server.signUp("slow@example.test");
    // Declared before the futures because the peers use it by reference. A future from std::async
    // waits for its task when destroyed, so even an early return from a failed ASSERT lets every
    // peer finish before this counter and the server go away.
    std::atomic<int> connected = 0;
    const auto giveUp = Clock::now() + std::chrono::seconds(90);
    std::vector<std::future<bool>> peers;
    for (int i = 0; i < 16; ++i)
        peers.push_back(std::async(std::launch::async, [&] {
            // The blank line that ends the headers is never sent, so these peers never complete a
            // request. At a byte every 2 s, the 90 s allow about 45 bytes.
            return trickle(server.port(), "GET /v1/auth/me HTTP/1.1\r\nHost: 127.0.0.1\r\n",
                           "X-Slow: aaaaaaaaaaaaaaaaaaaaaaaaaaaa\r\n", std::chrono::milliseconds(2000),
                           giveUp, connected);
        }));
    for (int i = 0; i < 16; ++i)
        peers.push_back(std::async(std::launch::async, [&] {
            // These headers are complete and the body is what dribbles. The token is not a valid
            // one, so an early refusal may end these peers; trickle counts an answer and a plain
            // close alike.
            return trickle(
                server.port(),
                "POST /v1/meetings/x/media HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                "Authorization: Bearer not-a-token\r\n"
                "Content-Type: multipart/form-data; boundary=b\r\nContent-Length: 100000000\r\n\r\n",
                "--b\r\n", std::chrono::milliseconds(2000), giveUp, connected);
        }));
    const auto allConnected = Clock::now() + std::chrono::seconds(30);
    while (connected < 32 && Clock::now() < allConnected)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // With fewer than 32 peers connected, the fresh request below would prove less than the test
    // claims.
    ASSERT_EQ(connected, 32);

    // A fresh request gets its answer while all of them are connected.
    auto fresh = std::async(std::launch::async, [&] { return server.call("GET", "/v1/auth/me", token); });
    // Waits with a limit, because get() alone would block for as long as the server did and hide
    // the failure.
    ASSERT_EQ(fresh.wait_for(std::chrono::seconds(10)), std::future_status::ready)
        << "no answer while slow peers hold the server";
    EXPECT_EQ(fresh.get().status, 200);

    // Each slow peer is let go long before it would have given up.
    for (auto& peer : peers)
        EXPECT_TRUE(peer.get());
    // A peer that begins its last 2 s wait just before giveUp can still report a close after it,
    // so the time is checked as well as the results.
    EXPECT_LT(Clock::now(), giveUp);
    EXPECT_EQ(server.call("GET", "/v1/auth/me", token).status, 200);
}

// An upload that keeps trickling its body is cut off at the minimum pace and stores nothing.
TEST(SlowPeerTest, AnUploadBelowTheMinimumPaceIsEndedAndStoresNothing)
{
    DevServer server;
    const std::string token = server.signUp("pace@example.test");
    const std::string meeting = server
                                    .call("POST", "/v1/meetings", token,
                                          json{{"displayName", "Slow"},
                                               {"folderId", nullptr},
                                               {"includeCamera", false},
                                               {"includeSystemAudio", false}})
                                    .body["id"];
    const int fd = connectTo(server.port());
    ASSERT_GE(fd, 0);
    // The token and the meeting are valid, so only the pace can end this upload. The body opens
    // the file part and stops after its first four bytes, leaving the server in the middle of
    // storing a file.
    const std::string head =
        "POST /v1/meetings/" + meeting + "/media HTTP/1.1\r\nHost: 127.0.0.1\r\nAuthorization: Bearer " +
        token +
        "\r\nContent-Type: multipart/form-data; boundary=b\r\nContent-Length: 100000000\r\n\r\n"
        "--b\r\nContent-Disposition: form-data; name=\"kind\"\r\n\r\nmicrophone\r\n--b\r\n"
        "Content-Disposition: form-data; name=\"file\"; filename=\"a.wav\"\r\n\r\nRIFF";
    ASSERT_EQ(::send(fd, head.data(), head.size(), MSG_NOSIGNAL), static_cast<ssize_t>(head.size()));
    // A byte a second, far below the pace; long after the pace's window the server must have let go.
    const auto giveUp = Clock::now() + std::chrono::seconds(90);
    std::string answer;
    while (Clock::now() < giveUp) {
        if (::send(fd, "x", 1, MSG_NOSIGNAL) != 1)
            break;
        pollfd p{fd, POLLIN, 0};
        // The one-second poll sets the pace, about 90 bytes before giveUp. Once something arrives,
        // the inner loop reads until the server closes, so the answer is whole even when it comes
        // in pieces.
        if (::poll(&p, 1, 1000) > 0) {
            char buffer[4096];
            for (ssize_t n; (n = ::recv(fd, buffer, sizeof buffer, 0)) > 0;)
                answer.append(buffer, static_cast<size_t>(n));
            break;
        }
    }
    ::close(fd);
    EXPECT_LT(Clock::now(), giveUp) << "the slow upload was never ended";
    // rfind with position 0 matches only at the start, so this reads "begins with": any 4xx status
    // passes, and an empty answer fails.
    EXPECT_EQ(answer.rfind("HTTP/1.1 4", 0), 0u) << answer;
    EXPECT_EQ(server.call("GET", "/v1/meetings/" + meeting, token).body["hasMicrophone"], false);
    EXPECT_TRUE(std::filesystem::is_empty(server.dataDir() + "/data/work"));
}

TEST(SlowPeerTest, AnUnauthorisedUploadIsAnsweredWithoutReadingItsBody)
{
    DevServer server;
    // Only the headers are sent; the promised 100 MB never come.
    const auto reply = rawExchange(server.port(), "POST /v1/meetings/x/media HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                                                  "Authorization: Bearer not-a-token\r\n"
                                                  "Content-Type: multipart/form-data; boundary=b\r\n"
                                                  "Content-Length: 100000000\r\n\r\n--b\r\n");
    // rawExchange leaves its sending side open here, so the server cannot take an end of input as
    // its cue to answer. A status of 0 would mean that no answer came.
    EXPECT_EQ(reply.status, 401);
    EXPECT_EQ(reply.body["code"], "UNAUTHORIZED");
}

// With "Expect: 100-continue" a client holds its body back until the server invites it. An interim
// 100 would ask for all 100 MB before the refusal, so the 401 has to be the first and only thing
// said.
TEST(SlowPeerTest, AnUnauthorisedUploadThatAsksToContinueIsRefusedFirst)
{
    DevServer server;
    const std::string answer =
        rawAnswer(server.port(), "POST /v1/meetings/x/media HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                                 "Authorization: Bearer not-a-token\r\nExpect: 100-continue\r\n"
                                 "Content-Type: multipart/form-data; boundary=b\r\n"
                                 "Content-Length: 100000000\r\n\r\n");
    EXPECT_EQ(answer.rfind("HTTP/1.1 401", 0), 0u) << answer;
    EXPECT_EQ(answer.find("100 Continue"), std::string::npos) << answer;
}

// One raw request per case: the answer's status, and the server still answering after it.
struct Framing
{
    // Also becomes the end of the test's name, so it must be unique and made of letters, digits or
    // underscores.
    const char* name;
    std::string request;
    int status;
};

// Lets GoogleTest print a failing case by its name instead of dumping the bytes of the struct.
std::ostream& operator<<(std::ostream& out, const Framing& f)
{
    return out << f.name;
}

class FramingTest : public ::testing::TestWithParam<Framing>
{
protected:
    static void SetUpTestSuite() { server = new DevServer(); }
    static void TearDownTestSuite()
    {
        delete server;
        server = nullptr;
    }
    static DevServer* server;
};

DevServer* FramingTest::server = nullptr;

// Ends without the blank line, so each case can add its own headers and must close them itself. It
// carries no Authorization, yet its cases expect 400: the framing has to be judged before the
// token.
const std::string kUpload = "POST /v1/meetings/x/media HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n"
                            "Content-Type: multipart/form-data; boundary=b\r\n";

TEST_P(FramingTest, IsRefusedAndClosed)
{
    const Framing& f = GetParam();
    // A second request is smuggled after the body; the connection must close before reaching it.
    const std::string smuggled = "GET /v1/nothing-here HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
    const std::string answer = rawAnswer(server->port(), f.request + smuggled);
    // Must stop the test on failure: the next line cuts the status out by position. In "HTTP/1.1
    // 400 Bad Request" the first nine characters are the version and a space, so substr(9, 3)
    // gives "400".
    ASSERT_EQ(answer.rfind("HTTP/1.1 ", 0), 0u) << answer;
    EXPECT_EQ(std::stoi(answer.substr(9, 3)), f.status) << answer;
    // The search starts at 1 to pass over the first status line; a later match would be the answer
    // to the smuggled request.
    EXPECT_EQ(answer.find("HTTP/1.1 ", 1), std::string::npos) << "a second answer: " << answer;
    EXPECT_EQ(server->call("GET", "/v1/auth/me").status, 401);
}

// Each line is at most 17 bytes, so 150 of them stay near 2.5 kB and it is their number that
// stands out, not their size.
std::string manyHeaders(int count)
{
    std::string headers;
    for (int i = 0; i < count; ++i)
        headers += "X-Filler-" + std::to_string(i) + ": y\r\n";
    return headers;
}

// In LengthAndChunked both readings end at the same byte, since "0\r\n\r\n" is five bytes long and
// also the closing chunk; the request must be refused for being ambiguous at all. In TwoLengths
// they differ: 5 ends the body at "hello", 6 at "hello!".
INSTANTIATE_TEST_SUITE_P(
    Requests, FramingTest,
    ::testing::Values(
        Framing{"LengthAndChunked",
                kUpload + "Content-Length: 5\r\nTransfer-Encoding: chunked\r\n\r\n0\r\n\r\n", 400},
        Framing{"TwoLengths", kUpload + "Content-Length: 5\r\nContent-Length: 6\r\n\r\nhello!", 400},
        Framing{"LengthNotANumber", kUpload + "Content-Length: 5x\r\n\r\nhello", 400},
        Framing{"NegativeLength", kUpload + "Content-Length: -5\r\n\r\nhello", 400},
        Framing{"JsonRouteLengthAndChunked",
                "POST /v1/auth/login HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\n"
                "Content-Length: 2\r\nTransfer-Encoding: chunked\r\n\r\n{}",
                400},
        Framing{"TooManyHeaders",
                "GET /v1/auth/me HTTP/1.1\r\nHost: 127.0.0.1\r\n" + manyHeaders(150) + "\r\n", 431},
        Framing{"HeadersTooLarge",
                "GET /v1/auth/me HTTP/1.1\r\nHost: 127.0.0.1\r\n" +
                    [] {
                        // Twenty lines of about 4 kB make some 80 kB: far fewer headers than in
                        // TooManyHeaders, so here the size is what has to bring the 431.
                        std::string h;
                        for (int i = 0; i < 20; ++i)
                            h += "X-Big-" + std::to_string(i) + ": " + std::string(4000, 'z') + "\r\n";
                        return h;
                    }() +
                    "\r\n",
                431},
        // A body on a method whose body is never read: the rest must not become a request.
        Framing{"GetWithBody",
                "GET /v1/auth/google/browser HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 5\r\n\r\nhello",
                200},
        // A body that breaks off in its chunk framing; what follows is not a request.
        Framing{"BrokenChunk",
                "POST /v1/auth/login HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\n"
                "Transfer-Encoding: chunked\r\n\r\nzz\r\n",
                411}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
