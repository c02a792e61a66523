/*
 * Accepts TCP connections on the loopback address and plays out at most one scripted, slow HTTP
 * answer on each. The work is done in Qt signal handlers, so nothing is accepted, read or sent
 * until the thread's event loop turns. The script is read when a request's head is complete, so it
 * has to be set before then.
 */
#include "quiet_tcp_peer.h"

#include <QHostAddress>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <vector>

namespace vorlen::test {

struct QuietTcpPeer::Private
{
    QTcpServer server;
    // Guarded pointers turn null when a socket is destroyed; the entries stay, so the size counts
    // closed connections too.
    std::vector<QPointer<QTcpSocket>> sockets;
    QByteArray head;
    QByteArray chunk;
    int count = 0;
    std::chrono::milliseconds interval{100};
    int requests = 0;

    void accept(QTcpSocket* socket)
    {
        sockets.emplace_back(socket);
        auto received = std::make_shared<QByteArray>();
        auto answered = std::make_shared<bool>(false);
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, received, answered] {
            const QByteArray data = socket->readAll();
            if (*answered)
                return;
            received->append(data);
            // A head may come in several reads, so the bytes are gathered until the blank line
            // that ends it.
            if (!received->contains("\r\n\r\n"))
                return;
            *answered = true;
            ++requests;
            if (head.isEmpty())
                return;
            socket->write(head);
            if (count <= 0)
                return;
            auto* timer = new QTimer(socket);
            timer->setInterval(interval);
            auto left = std::make_shared<int>(count);
            // The chunk and the count are copied, so a later answerWith leaves this answer alone.
            // The first chunk follows the head by one interval: 3 chunks at 100 ms go out at about
            // 100, 200 and 300 ms.
            QObject::connect(timer, &QTimer::timeout, socket, [socket, timer, left, piece = chunk] {
                socket->write(piece);
                if (--*left == 0)
                    timer->stop();
            });
            timer->start();
        });
    }
};

QuietTcpPeer::QuietTcpPeer() : d(std::make_unique<Private>())
{
    d->server.listen(QHostAddress::LocalHost, 0);
    QObject::connect(&d->server, &QTcpServer::newConnection, &d->server, [this] {
        while (QTcpSocket* socket = d->server.nextPendingConnection())
            d->accept(socket);
    });
}

QuietTcpPeer::~QuietTcpPeer()
{
    hangUp();
}

QString QuietTcpPeer::baseUrl() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(d->server.serverPort());
}

void QuietTcpPeer::answerWith(QByteArray head, QByteArray chunk, int count,
                              std::chrono::milliseconds interval)
{
    d->head = std::move(head);
    d->chunk = std::move(chunk);
    d->count = count;
    d->interval = interval;
}

int QuietTcpPeer::connections() const
{
    return static_cast<int>(d->sockets.size());
}

int QuietTcpPeer::requests() const
{
    return d->requests;
}

void QuietTcpPeer::hangUp()
{
    for (const QPointer<QTcpSocket>& socket : d->sockets) {
        if (socket)
            socket->abort();
    }
    d->server.close();
}

} // namespace vorlen::test
