#pragma once

#include <QByteArray>
#include <QString>
#include <chrono>
#include <memory>

namespace vorlen::test {

// A peer on 127.0.0.1 (ephemeral port) that takes HTTP connections and answers as slowly as a
// test needs: not at all, or a head at once and then its body a chunk at a time. Lives on the
// test's thread and is served by its event loop.
class QuietTcpPeer
{
public:
    QuietTcpPeer();
    ~QuietTcpPeer();
    QuietTcpPeer(const QuietTcpPeer&) = delete;
    QuietTcpPeer& operator=(const QuietTcpPeer&) = delete;

    QString baseUrl() const;
    // Once a request's head has arrived, sends `head` (status line and headers, with the blank
    // line), then `chunk` every `interval`, `count` times. Without a head the peer reads what it
    // is sent and never answers.
    void answerWith(QByteArray head, QByteArray chunk = {}, int count = 0,
                    std::chrono::milliseconds interval = std::chrono::milliseconds(100));
    // Connections accepted and request heads seen so far.
    int connections() const;
    int requests() const;
    // Drops every connection and stops listening.
    void hangUp();

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace vorlen::test
