/*
 * Starts a dbus-daemon as a child process, reads its address from its output and stops it again on
 * destruction; if startup fails, the address stays empty and isRunning() is false.
 */
#include "private_bus.h"

#include <QDBusConnection>

namespace vorlen::test {

PrivateBus::PrivateBus()
{
    m_daemon.setProgram(QStringLiteral("dbus-daemon"));
    m_daemon.setArguments({QStringLiteral("--session"), QStringLiteral("--nofork"),
                           QStringLiteral("--nopidfile"), QStringLiteral("--print-address=1"),
                           QStringLiteral("--address=unix:path=") + m_dir.filePath(QStringLiteral("bus"))});
    m_daemon.setProcessChannelMode(QProcess::SeparateChannels);
    m_daemon.start();
    if (!m_daemon.waitForStarted(30000))
        return;
    // Waits for a whole line, since output can arrive in pieces, and gives up when the daemon
    // exits or stays silent for 30 seconds.
    while (!m_daemon.canReadLine() && m_daemon.waitForReadyRead(30000)) {
    }
    m_address = QString::fromUtf8(m_daemon.readLine()).trimmed();
}

PrivateBus::~PrivateBus()
{
    if (m_daemon.state() != QProcess::NotRunning) {
        m_daemon.terminate();
        // Asks politely first, and kills only after 30 seconds.
        if (!m_daemon.waitForFinished(30000))
            m_daemon.kill();
        m_daemon.waitForFinished(30000);
    }
}

QDBusConnection PrivateBus::connect(const QString& name) const
{
    return QDBusConnection::connectToBus(m_address, name);
}

} // namespace vorlen::test
