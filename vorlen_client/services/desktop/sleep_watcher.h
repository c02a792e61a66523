#pragma once

#include <QObject>

class QDBusConnection;

namespace vorlen {

// Tells when the machine is about to sleep and when it woke up, from logind's
// Manager.PrepareForSleep signal (org.freedesktop.login1 on the system bus). Nothing is told where
// there is no logind.
class SleepWatcher : public QObject
{
    Q_OBJECT
public:
    // The bus logind is on: the address in VORLEN_LOGIND_BUS_ADDRESS when set (a stand-in logind),
    // the system bus otherwise.
    static QDBusConnection logindBus();

    explicit SleepWatcher(QObject* parent = nullptr);
    SleepWatcher(const QDBusConnection& bus, QObject* parent = nullptr);

    // Whether the signal is being listened to.
    bool isWatching() const { return m_watching; }

signals:
    void aboutToSleep();
    void wokeUp();

private slots:
    void onPrepareForSleep(bool starting);

private:
    bool m_watching = false;
};

} // namespace vorlen
