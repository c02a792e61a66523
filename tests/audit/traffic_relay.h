#pragma once

#include <QByteArray>
#include <QObject>

class QTcpServer;

namespace vorlen::test {

// A loopback TCP relay in front of a server: the app talks to it as to the server, and the
// relay keeps what went each way, so that a test learns every secret that crossed the wire
// (tokens, poll states, codes) without the app telling it.
class TrafficRelay : public QObject
{
public:
    explicit TrafficRelay(quint16 targetPort, QObject* parent = nullptr);
    ~TrafficRelay() override;

    quint16 port() const;
    const QByteArray& sent() const { return m_sent; }
    const QByteArray& received() const { return m_received; }

private:
    void accept();

    quint16 m_targetPort;
    QTcpServer* m_server;
    QByteArray m_sent;
    QByteArray m_received;
};

} // namespace vorlen::test
