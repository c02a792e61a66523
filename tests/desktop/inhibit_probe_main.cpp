// A process that takes a sleep lock from the screen saver on the bus named in argv[1], says "held"
// and waits to be killed: the tests check what a crash leaves behind.

#include "vorlen_client/services/desktop/sleep_inhibitor.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    if (argc < 2)
        return 2;
    const QDBusConnection bus =
        QDBusConnection::connectToBus(QString::fromLocal8Bit(argv[1]), QStringLiteral("probe"));
    const QDBusConnection noSystemBus(QStringLiteral("no-system-bus"));
    const auto lock =
        vorlen::SleepInhibitor::inhibitSleep(QStringLiteral("Probe recording"), noSystemBus, bus);
    std::puts(lock->isHeld() ? "held" : "not held");
    std::fflush(stdout);
    return QCoreApplication::exec();
}
