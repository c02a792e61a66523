#pragma once

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

class QDBusConnection;

namespace vorlen::test {

// A dbus-daemon of the test's own (session configuration) on a socket in a temporary folder.
class PrivateBus
{
public:
    PrivateBus();
    ~PrivateBus();
    PrivateBus(const PrivateBus&) = delete;
    PrivateBus& operator=(const PrivateBus&) = delete;

    bool isRunning() const { return !m_address.isEmpty(); }
    const QString& address() const { return m_address; }
    // A new connection of this process to the bus, under a name unique to it.
    QDBusConnection connect(const QString& name) const;

private:
    QTemporaryDir m_dir;
    QProcess m_daemon;
    QString m_address;
};

} // namespace vorlen::test
