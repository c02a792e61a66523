// Records the camera of VORLEN_TEST_CAMERA_SOURCE into the file named by its argument until it is
// killed; the crash test's subject.
#include "vorlen_client/services/camera/camera_controller.h"
#include "vorlen_client/services/camera/gst_camera_directory.h"

#include <QCoreApplication>
#include <QCoro/QCoroTask>
#include <cstdio>

namespace {

// The references point to locals of main, which live until the event loop ends. The path is taken
// by value, since the temporary it is made from is gone once the coroutine first suspends.
QCoro::Task<void> record(vorlen::CameraDirectory& directory,
                         std::unique_ptr<vorlen::CameraController>& camera, QString path)
{
    try {
        const auto cameras = co_await directory.availableCameras();
        if (cameras.isEmpty())
            throw std::runtime_error("no camera");
        // Stored in the caller's variable because the recording must go on after this coroutine
        // ends; a local controller would be destroyed with it.
        camera = directory.createController(cameras.first());
        co_await camera->initialize();
        co_await camera->startVideoRecording(path);
        std::printf("recording\n");
    } catch (const std::exception& error) {
        std::printf("failed: %s\n", error.what());
        QCoreApplication::exit(1);
    }
    // Output to a pipe is fully buffered, so without the flush the parent process would wait in
    // vain for the line.
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 2)
        return 2;
    auto directory = vorlen::createCameraDirectory();
    std::unique_ptr<vorlen::CameraController> camera;
    auto task = record(*directory, camera, QString::fromLocal8Bit(argv[1]));
    return app.exec();
}
