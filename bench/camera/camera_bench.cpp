// Cost of the camera with a synthetic 1280x720 30 fps source: CPU time of this process per second
// (in % of one core) and its resident memory, with the preview alone and with preview and
// recording.
//
// VORLEN_BENCH_SECONDS sets the measured length (default 30); VORLEN_TEST_CAMERA_SOURCE, when
// set, replaces the synthetic source.
#include "vorlen_client/services/camera/camera_controller.h"
#include "vorlen_client/services/camera/gst_camera_directory.h"

#include <QCoreApplication>
#include <QCoro/QCoroTask>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <benchmark/benchmark.h>
#include <sys/resource.h>

namespace {

double cpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec +
           (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

double rssMegabytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
    return 0;
}

// Runs the event loop as the app does, so that delivering preview frames costs what it costs there.
void pump(int milliseconds)
{
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}

template <typename T> T await(QCoro::Task<T> task)
{
    return QCoro::waitFor(std::move(task));
}

int benchSeconds()
{
    const int seconds = qEnvironmentVariableIntValue("VORLEN_BENCH_SECONDS");
    return seconds > 0 ? seconds : 30;
}

void runCamera(benchmark::State& state, bool record)
{
    const int seconds = benchSeconds();
    QTemporaryDir dir;
    for (auto _ : state) {
        auto directory = vorlen::createCameraDirectory();
        const auto cameras = await(directory->availableCameras());
        if (cameras.isEmpty()) {
            state.SkipWithError("no camera");
            return;
        }
        auto camera = directory->createController(cameras.first());
        int frames = 0;
        QObject::connect(camera.get(), &vorlen::CameraController::previewFrameChanged, [&] { ++frames; });
        await(camera->initialize());
        const QString path = dir.filePath(QStringLiteral("bench.mp4"));
        if (record)
            await(camera->startVideoRecording(path));
        pump(2000); // settled

        const double cpuBefore = cpuSeconds();
        const int framesBefore = frames;
        QElapsedTimer wall;
        wall.start();
        pump(seconds * 1000);
        const double elapsed = wall.elapsed() / 1000.0;
        const double cpu = cpuSeconds() - cpuBefore;
        state.counters["cpu_percent_of_core"] = 100.0 * cpu / elapsed;
        state.counters["rss_mb"] = rssMegabytes();
        state.counters["preview_fps"] = (frames - framesBefore) / elapsed;
        if (record) {
            const QString recorded = await(camera->stopVideoRecording());
            state.counters["file_mb_per_min"] = QFile(recorded).size() / 1e6 / (elapsed + 2) * 60;
        }
        await(camera->dispose());
    }
}

void BM_CameraPreview(benchmark::State& state)
{
    runCamera(state, false);
}
BENCHMARK(BM_CameraPreview)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

void BM_CameraPreviewAndRecording(benchmark::State& state)
{
    runCamera(state, true);
}
BENCHMARK(BM_CameraPreviewAndRecording)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (qEnvironmentVariableIsEmpty("VORLEN_TEST_CAMERA_SOURCE"))
        qputenv("VORLEN_TEST_CAMERA_SOURCE", "videotestsrc is-live=true pattern=ball");
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
