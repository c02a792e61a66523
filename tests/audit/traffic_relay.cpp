/*
 * Pairs each accepted client socket with an upstream socket to the target port and copies bytes
 * both ways, recording them before passing them on. The handlers share two buffers across all
 * connections, so the bytes of parallel connections stand there in order of arrival. Everything
 * runs on signals and needs a running event loop.
 */
#include "traffic_relay.h"

#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>

namespace vorlen::test {

TrafficRelay::TrafficRelay(quint16 targetPort, QObject* parent)
    : QObject(parent), m_targetPort(targetPort), m_server(new QTcpServer(this))
{
    // Port 0 lets the system pick a free one, which port() then reports.
    m_server->listen(QHostAddress::LocalHost, 0);
    connect(m_server, &QTcpServer::newConnection, this, &TrafficRelay::accept);
}

TrafficRelay::~TrafficRelay() = default;

quint16 TrafficRelay::port() const
{
    return m_server->serverPort();
}

void TrafficRelay::accept()
{
    while (QTcpSocket* client = m_server->nextPendingConnection()) {
        // A child of the client, so deleting the client on disconnect deletes both.
        auto* upstream = new QTcpSocket(client);
        // Writes made while the upstream connection is still opening are buffered by the socket.
        upstream->connectToHost(QHostAddress::LocalHost, m_targetPort);
        connect(client, &QTcpSocket::readyRead, upstream, [this, client, upstream] {
            const QByteArray bytes = client->readAll();
            m_sent += bytes;
            upstream->write(bytes);
        });
        connect(upstream, &QTcpSocket::readyRead, client, [this, client, upstream] {
            const QByteArray bytes = upstream->readAll();
            m_received += bytes;
            client->write(bytes);
        });
        connect(upstream, &QTcpSocket::disconnected, client, [client] { client->disconnectFromHost(); });
        connect(upstream, &QTcpSocket::errorOccurred, client, [client] { client->disconnectFromHost(); });
        connect(client, &QTcpSocket::disconnected, client, [client, upstream] {
            upstream->disconnectFromHost();
            client->deleteLater();
        });
    }
}

} // namespace vorlen::test
