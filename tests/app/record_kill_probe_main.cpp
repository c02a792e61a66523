// Records the microphone, the meeting audio and the synthetic camera into the folder named by its
// argument, as the recording screen does, until it is killed. Prints "recording" once all run.
#include "host/system_audio/system_audio_plugin.h"
#include "vorlen_channels/in_process_messenger.h"
#include "vorlen_client/services/camera/camera_controller.h"
#include "vorlen_client/services/camera/camera_directory.h"
#include "vorlen_client/services/camera/gst_camera_directory.h"
#include "vorlen_client/services/recording/audio_recording_session.h"
#include "vorlen_client/services/recording/system_audio_capture.h"

#include <QCoreApplication>
#include <QCoro/QCoroTask>
#include <QDir>
#include <cstdio>
#include <memory>

namespace {

// Owned by main and not by the coroutine, so the sources go on recording after record() has
// returned. Members are destroyed in reverse order, which puts the camera before the directory
// that created it.
struct Sources
{
    std::unique_ptr<vorlen::AudioRecordingSession> session;
    std::unique_ptr<vorlen::SystemAudioCapture> systemAudio;
    std::unique_ptr<vorlen::CameraDirectory> cameras;
    std::unique_ptr<vorlen::CameraController> camera;
};

// Starts the sources one after another and reports once the last start has completed. The folder
// is taken by value because the coroutine outlives the temporary in main; the two references point
// to locals of main that live until exec() returns.
QCoro::Task<void> record(Sources& sources, vorlen::BinaryMessenger& messenger, QDir folder)
{
    try {
        sources.session = vorlen::createAudioRecordingSession();
        sources.systemAudio = std::make_unique<vorlen::SystemAudioCapture>(messenger);
        sources.cameras = vorlen::createCameraDirectory();
        const auto cameras = co_await sources.cameras->availableCameras();
        if (cameras.isEmpty())
            throw std::runtime_error("no camera");
        sources.camera = sources.cameras->createController(cameras.first());
        co_await sources.camera->initialize();
        co_await sources.session->start(folder.filePath(QStringLiteral("mic.wav")));
        co_await sources.systemAudio->start(folder.filePath(QStringLiteral("system.wav")));
        co_await sources.camera->startVideoRecording(folder.filePath(QStringLiteral("cam.mp4")));
        std::printf("recording\n");
    } catch (const std::exception& error) {
        std::printf("failed: %s\n", error.what());
        QCoreApplication::exit(1);
    }
    // Output to a pipe is buffered in full, so without the flush the line would stay in this
    // process while its reader waits for it.
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 2)
        return 2;
    // Declared before the plugin and the sources that use it, so it is destroyed last.
    vorlen::InProcessMessenger messenger;
    vorlen::SystemAudioPlugin plugin(messenger);
    Sources sources;
    // Runs up to its first suspension here and continues inside exec().
    auto task = record(sources, messenger, QDir(QString::fromLocal8Bit(argv[1])));
    return app.exec();
}
