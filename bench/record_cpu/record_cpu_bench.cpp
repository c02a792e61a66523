// What recording costs beside the least it could cost. Over the same window (VORLEN_BENCH_SECONDS,
// default 30), while a meeting heard on speakers plays (scripts/echo-fixture: speech into the
// virtual microphone and into the speaker whose monitor the meeting audio records):
//
//   - the app in this process, offscreen unless QT_QPA_PLATFORM says otherwise, with the recording
//     screen shown and recording the microphone and the meeting audio, signed in to the reference
//     server on loopback;
//   - the floor: two parecord processes writing the same two streams to WAV files.
//
// Counters: app_cpu_percent and floor_cpu_percent (of one core, the two parecord processes
// together) and their ratio, app_over_floor. Uses the sound server in PULSE_SERVER, or starts a
// private one with scripts/pulse-fixture.
#include "dev_server.h"
#include "host/system_audio/system_audio_plugin.h"
#include "process_usage.h"
#include "vorlen_channels/in_process_messenger.h"
#include "vorlen_client/app_router.h"
#include "vorlen_client/framework/provider_container.h"
#include "vorlen_client/framework/router/router.h"
#include "vorlen_client/providers/api_client_provider.h"
#include "vorlen_client/providers/auth_providers.h"
#include "vorlen_client/resources/vorlen_fonts.h"
#include "vorlen_client/screens/record/record_providers.h"
#include "vorlen_client/screens/record/record_screen.h"
#include "vorlen_client/screens/record/record_screen_state.h"
#include "vorlen_client/screens/record_settings.h"
#include "vorlen_models/user.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <functional>
#include <nlohmann/json.hpp>

namespace {

using namespace vorlen;

bool pumpUntil(const std::function<bool()>& condition, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!condition() && !deadline.hasExpired())
        bench::pumpEvents(20);
    return condition();
}

// CPU seconds a child has used so far, to the nanosecond (the scheduler's own count, summed over
// its threads); 0 when it is gone. Clock ticks would be too coarse for a process this quiet.
double childCpuSeconds(qint64 pid)
{
    double total = 0;
    const QDir tasks(QStringLiteral("/proc/%1/task").arg(pid));
    for (const QString& task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile stat(tasks.filePath(task + QStringLiteral("/schedstat")));
        if (stat.open(QIODevice::ReadOnly))
            total += stat.readAll().split(' ').value(0).toDouble() / 1e9;
    }
    return total;
}

struct App
{
    App() : server(true)
    {
        container = std::make_unique<ProviderContainer>();
        const QString url = QStringLiteral("http://127.0.0.1:%1").arg(server.port());
        container->overrideWith(apiBaseUrlProvider, [url](ProviderContainer&) {
            return std::make_unique<StateProvider<QString>>(url);
        });
        container->read(hostMessengerProvider).set(&messenger);
        const std::string token = server.signUp("bench@example.test");
        const auto me = server.call("GET", "/v1/auth/me", token);
        container->read(authUserProvider).set(User::fromJson(nlohmann::ordered_json::parse(me.raw)));
        container->read(authTokenProvider).set(QString::fromStdString(token));
    }
    Router& router() { return container->read(appRouterProvider).router(); }

    test::DevServer server;
    InProcessMessenger messenger;
    SystemAudioPlugin plugin{messenger};
    std::unique_ptr<ProviderContainer> container;
};

void BM_RecordScreenAgainstParecord(benchmark::State& state)
{
    const int seconds = qEnvironmentVariableIntValue("VORLEN_BENCH_SECONDS") > 0
                            ? qEnvironmentVariableIntValue("VORLEN_BENCH_SECONDS")
                            : 30;
    QTemporaryDir dir;
    qputenv("TMPDIR", dir.path().toLocal8Bit());
    qputenv("XDG_DATA_HOME", dir.filePath(QStringLiteral("data")).toLocal8Bit());
    const QString fixture = dir.filePath(QStringLiteral("fixture"));
    if (QProcess::execute(QStringLiteral(VORLEN_ECHO_FIXTURE),
                          {QStringLiteral("make"), fixture, QStringLiteral("--seconds"),
                           QString::number(seconds + 40)}) != 0) {
        state.SkipWithError("scripts/echo-fixture failed");
        return;
    }
    for (auto _ : state) {
        App app;
        app.router().view()->resize(1100, 760);
        app.router().view()->show();
        app.router().push(QStringLiteral("/record"),
                          RecordSettings{QStringLiteral("Bench"), std::nullopt, false, true});
        auto* screen = dynamic_cast<RecordScreen*>(app.router().currentPage());
        RecordScreenState* s = screen ? screen->state() : nullptr;
        if (!s || !pumpUntil([s] { return s->canStart(); }, 30000)) {
            state.SkipWithError("the microphone did not get ready");
            return;
        }
        QProcess player;
        player.start(QStringLiteral(VORLEN_ECHO_FIXTURE), {QStringLiteral("play"), fixture});
        s->start();
        QProcess micFloor, systemFloor;
        micFloor.start(QStringLiteral("parecord"),
                       {QStringLiteral("--device=virtmic"), QStringLiteral("--rate=44100"),
                        QStringLiteral("--channels=1"), QStringLiteral("--format=s16le"),
                        QStringLiteral("--file-format=wav"), dir.filePath(QStringLiteral("floor-mic.wav"))});
        systemFloor.start(QStringLiteral("parecord"),
                          {QStringLiteral("--device=spk.monitor"), QStringLiteral("--rate=48000"),
                           QStringLiteral("--channels=2"), QStringLiteral("--format=s16le"),
                           QStringLiteral("--file-format=wav"),
                           dir.filePath(QStringLiteral("floor-system.wav"))});
        if (!pumpUntil([s] { return s->isRecording() && s->elapsedMs() >= 3000; }, 30000) ||
            micFloor.state() != QProcess::Running || systemFloor.state() != QProcess::Running) {
            state.SkipWithError("the recordings did not start");
            return;
        }
        const auto floorCpu = [&] {
            return childCpuSeconds(micFloor.processId()) + childCpuSeconds(systemFloor.processId());
        };
        // Seconds of audio the floor has written: a floor that records nothing costs nothing.
        const auto floorAudio = [&dir](const char* name, int bytesPerSecond) {
            return static_cast<double>(QFileInfo(dir.filePath(QLatin1String(name))).size()) / bytesPerSecond;
        };
        const double micAudioBefore = floorAudio("floor-mic.wav", 44100 * 2);
        const double systemAudioBefore = floorAudio("floor-system.wav", 48000 * 4);
        const double appBefore = bench::processCpuSeconds();
        const double floorBefore = floorCpu();
        QElapsedTimer wall;
        wall.start();
        bench::pumpEvents(seconds * 1000);
        const double elapsed = wall.elapsed() / 1000.0;
        const double appCpu = bench::processCpuSeconds() - appBefore;
        const double floor = floorCpu() - floorBefore;
        state.counters["app_cpu_percent"] = 100.0 * appCpu / elapsed;
        state.counters["floor_cpu_percent"] = 100.0 * floor / elapsed;
        state.counters["app_over_floor"] = floor > 0 ? appCpu / floor : 0;
        state.counters["window_s"] = elapsed;
        const double micAudio = floorAudio("floor-mic.wav", 44100 * 2) - micAudioBefore;
        const double systemAudio = floorAudio("floor-system.wav", 48000 * 4) - systemAudioBefore;
        state.counters["floor_mic_audio_s"] = micAudio;
        state.counters["floor_system_audio_s"] = systemAudio;
        // The server hands parecord its data in bursts of up to two seconds.
        if (micAudio < elapsed - 3 || systemAudio < elapsed - 3)
            state.SkipWithError("the floor did not record the whole window");

        micFloor.terminate();
        systemFloor.terminate();
        micFloor.waitForFinished();
        systemFloor.waitForFinished();
        player.kill();
        player.waitForFinished();
        s->stop();
        pumpUntil([&app] { return app.router().location() == QStringLiteral("/"); }, 600000);
    }
}
BENCHMARK(BM_RecordScreenAgainstParecord)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/vorlen-bench-bus");
    QApplication app(argc, argv);
    registerVorlenFonts();
    QTemporaryDir pulseDir;
    const bool ownDaemon = qEnvironmentVariableIsEmpty("PULSE_SERVER");
    if (ownDaemon) {
        if (QProcess::execute(QStringLiteral(VORLEN_PULSE_FIXTURE),
                              {QStringLiteral("start"), pulseDir.path()}) != 0)
            return 1;
        qputenv("PULSE_SERVER", ("unix:" + pulseDir.path() + "/pulse/native").toLocal8Bit());
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (ownDaemon)
        QProcess::execute(QStringLiteral(VORLEN_PULSE_FIXTURE), {QStringLiteral("stop"), pulseDir.path()});
    return 0;
}
