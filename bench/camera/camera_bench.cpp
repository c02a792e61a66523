// Cost of the camera with a synthetic 1280x720 30 fps source: CPU time of this process per second
// (in % of one core) and its resident memory, with the preview alone and with preview and
// recording.
//
// VORLEN_BENCH_SECONDS sets the measured length (default 30); VORLEN_TEST_CAMERA_SOURCE, when
// set, replaces the synthetic source.
#include "process_usage.h"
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

// Turns a coroutine into a blocking call while events keep being processed. The task is moved
// because it cannot be copied.
template <typename T> T await(QCoro::Task<T> task)
{
    return QCoro::waitFor(std::move(task));
}

// An unset or non-numeric variable reads as 0, so it falls back to 30 just as zero and negative
// values do.
int benchSeconds()
{
    const int seconds = qEnvironmentVariableIntValue("VORLEN_BENCH_SECONDS");
    return seconds > 0 ? seconds : 30;
}

// Each iteration builds a camera, lets it settle, samples the counters around a fixed stretch of
// event processing, and then disposes of it. With record set, recording spans both the settling
// time and the measured stretch.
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
        // Counts from before initialisation, so frames shown while settling are included;
        // framesBefore takes them out of the rate.
        QObject::connect(camera.get(), &vorlen::CameraController::previewFrameChanged, [&] { ++frames; });
        await(camera->initialize());
        const QString path = dir.filePath(QStringLiteral("bench.mp4"));
        if (record)
            await(camera->startVideoRecording(path));
        vorlen::bench::pumpEvents(2000); // settled

        const double cpuBefore = vorlen::bench::processCpuSeconds();
        const int framesBefore = frames;
        QElapsedTimer wall;
        wall.start();
        vorlen::bench::pumpEvents(seconds * 1000);
        // The rates use the time that really passed, since event processing may run past the
        // requested length.
        const double elapsed = wall.elapsed() / 1000.0;
        const double cpu = vorlen::bench::processCpuSeconds() - cpuBefore;
        // With 1.5 CPU seconds over 30 s this gives 5. Several busy threads can push it above 100.
        state.counters["cpu_percent_of_core"] = 100.0 * cpu / elapsed;
        // Read while the camera, and the recording if there is one, is still running.
        state.counters["rss_mb"] = vorlen::bench::residentMegabytes();
        state.counters["preview_fps"] = (frames - framesBefore) / elapsed;
        if (record) {
            const QString recorded = await(camera->stopVideoRecording());
            // The file also holds the 2 s of settling, hence elapsed + 2: 16 MB over 30 + 2 s is
            // 30 MB per minute.
            state.counters["file_mb_per_min"] = QFile(recorded).size() / 1e6 / (elapsed + 2) * 60;
        }
        await(camera->dispose());
    }
}

void BM_CameraPreview(benchmark::State& state)
{
    runCamera(state, false);
}
// One iteration is enough because runCamera sets its own length; the figures of interest are the
// counters, not the reported time.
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
    // Must be set before the benchmarks run, as they create the camera directory. An empty value
    // counts as unset.
    if (qEnvironmentVariableIsEmpty("VORLEN_TEST_CAMERA_SOURCE"))
        qputenv("VORLEN_TEST_CAMERA_SOURCE", "videotestsrc is-live=true pattern=ball");
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
