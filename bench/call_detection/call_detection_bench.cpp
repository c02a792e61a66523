// What noticing calls costs and how soon it offers to record:
//  - CPU time of this process (the detection service and nothing else) per second, in % of one
//    core, over a period with no call and over a period with a call capturing the microphone;
//  - the time from a call application's capture stream being ready at the sound server to the
//    "Record this meeting?" notification reaching the notification server (median and worst of
//    a number of calls; the stand-in server takes the time as the call arrives).
//
//   bench_call_detection [--seconds=N] [--calls=N]
// N seconds per CPU period (default 600, or VORLEN_BENCH_SECONDS) and N calls timed (default 20).
// Uses the sound server in PULSE_SERVER, or starts a private PulseAudio daemon; the notification
// server stands in on a private D-Bus daemon of its own.
#include "capture_probe.h"
#include "process_usage.h"
#include "stand_in_notifications.h"
#include "vorlen_client/framework/provider_container.h"
#include "vorlen_client/providers/auth_providers.h"
#include "vorlen_client/services/call_detection/call_detection_mode.h"
#include "vorlen_client/services/call_detection/call_detection_service.h"
#include "vorlen_client/services/call_detection/call_detector.h"
#include "vorlen_client/services/call_detection/capture_stream_watcher.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

using vorlen::CallDetectionService;
using vorlen::test::CaptureProbe;

bool pumpUntil(const std::function<bool()>& condition, int timeoutMs = 30000)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!condition() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    return condition();
}

double cpuPercentOver(int seconds)
{
    const double before = vorlen::bench::processCpuSeconds();
    QElapsedTimer wall;
    wall.start();
    vorlen::bench::pumpEvents(seconds * 1000);
    return 100.0 * (vorlen::bench::processCpuSeconds() - before) / (wall.elapsed() / 1000.0);
}

QStringList zoom()
{
    return {QStringLiteral("--property=application.name=ZOOM VoiceEngine"),
            QStringLiteral("--property=application.process.binary=zoom")};
}

int intArgument(const QStringList& arguments, const QString& name, int fallback)
{
    for (const QString& argument : arguments) {
        if (argument.startsWith(name + QLatin1Char('=')))
            return argument.mid(name.size() + 1).toInt();
    }
    return fallback;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    const int envSeconds = qEnvironmentVariableIntValue("VORLEN_BENCH_SECONDS");
    const int seconds =
        intArgument(arguments, QStringLiteral("--seconds"), envSeconds > 0 ? envSeconds : 600);
    const int calls = intArgument(arguments, QStringLiteral("--calls"), 20);

    QTemporaryDir dir;
    const bool ownDaemon = qEnvironmentVariableIsEmpty("PULSE_SERVER");
    if (ownDaemon) {
        if (QProcess::execute(QStringLiteral(VORLEN_PULSE_FIXTURE), {QStringLiteral("start"), dir.path()}) !=
            0)
            return 1;
        qputenv("PULSE_SERVER", ("unix:" + dir.path() + QStringLiteral("/pulse/native")).toUtf8());
    }
    QProcess busDaemon;
    busDaemon.start(QStringLiteral("dbus-daemon"),
                    {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--nopidfile"),
                     QStringLiteral("--print-address=1"),
                     QStringLiteral("--address=unix:path=") + dir.filePath(QStringLiteral("bus"))});
    busDaemon.waitForStarted();
    while (!busDaemon.canReadLine() && busDaemon.waitForReadyRead(30000)) {
    }
    const QString busAddress = QString::fromUtf8(busDaemon.readLine()).trimmed();

    int status = 0;
    {
        vorlen::test::StandInNotifications notifications(busAddress);
        QDBusConnection bus = QDBusConnection::connectToBus(busAddress, QStringLiteral("bench"));
        vorlen::ProviderContainer container;
        const QString settingsPath = dir.filePath(QStringLiteral("settings.ini"));
        container.overrideWith(vorlen::callDetectionModeProvider, [settingsPath](vorlen::ProviderContainer&) {
            auto* settings = new QSettings(settingsPath, QSettings::IniFormat);
            auto controller = std::make_unique<vorlen::CallDetectionModeController>(settings);
            settings->setParent(controller.get());
            return controller;
        });
        // Calls are offered only to someone signed in; nothing here reaches a server.
        container.read(vorlen::authTokenProvider).set(QStringLiteral("bench"));
        auto service = std::make_unique<CallDetectionService>(container, bus);
        service->setWindowRaiser([] {});
        bool ready = false;
        QObject::connect(&service->watcher(), &vorlen::CaptureStreamWatcher::ready,
                         [&ready] { ready = true; });
        if (!notifications.isRunning() || !pumpUntil([&] { return ready; })) {
            std::fprintf(stderr, "bench_call_detection: no notification server or no sound server\n");
            status = 1;
        } else {
            vorlen::bench::pumpEvents(1000);
            const double idle = cpuPercentOver(seconds);

            double during = 0;
            {
                CaptureProbe call(zoom());
                const bool offered = pumpUntil([&] { return !notifications.posted().isEmpty(); });
                during = cpuPercentOver(seconds);
                if (!offered) {
                    std::fprintf(stderr, "bench_call_detection: the call was not offered\n");
                    status = 1;
                }
            }
            pumpUntil([&] { return service->detector().activeCalls().isEmpty(); });

            std::vector<double> latencies;
            for (int i = 0; i < calls && status == 0; ++i) {
                pumpUntil([&] { return !service->promptedApplication(); });
                const qsizetype before = notifications.posted().size();
                CaptureProbe call(zoom());
                if (!pumpUntil([&] { return notifications.posted().size() > before; }) || !call.waitReady()) {
                    std::fprintf(stderr, "bench_call_detection: call %d was not offered\n", i + 1);
                    status = 1;
                    break;
                }
                latencies.push_back((notifications.posted().constLast().arrivedNs - call.readyAtNs()) / 1e6);
                call.stop();
                pumpUntil([&] { return service->detector().activeCalls().isEmpty(); });
            }
            std::sort(latencies.begin(), latencies.end());
            std::printf("call detection over %d s per period (%s)\n", seconds,
                        ownDaemon ? "own PulseAudio" : "PULSE_SERVER");
            // CPU time as the kernel accounts it (getrusage): a process that never wakes shows 0.
            std::printf("  cpu_percent_of_core, no call:       %.5f (%.1f ms of CPU)\n", idle,
                        idle * seconds * 10.0);
            std::printf("  cpu_percent_of_core, during a call: %.5f (%.1f ms of CPU)\n", during,
                        during * seconds * 10.0);
            if (!latencies.empty()) {
                std::printf("  microphone opened to prompt, ms:    median %.1f, worst %.1f (%zu calls)\n",
                            latencies[latencies.size() / 2], latencies.back(), latencies.size());
            }
        }
        service.reset();
        QDBusConnection::disconnectFromBus(QStringLiteral("bench"));
    }
    busDaemon.terminate();
    busDaemon.waitForFinished();
    if (ownDaemon)
        QProcess::execute(QStringLiteral(VORLEN_PULSE_FIXTURE), {QStringLiteral("stop"), dir.path()});
    return status;
}
