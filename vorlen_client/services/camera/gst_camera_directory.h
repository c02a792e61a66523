#pragma once

#include "vorlen_client/services/camera/camera_directory.h"

namespace vorlen {

// The V4L2 cameras that GStreamer's device monitor finds ("Video/Source" devices of the v4l2
// provider): id = the device node, label = the device's display name.
//
// Test setting: when the environment variable VORLEN_TEST_CAMERA_SOURCE holds a GStreamer source
// description (for example "videotestsrc is-live=true pattern=ball"), the directory lists exactly
// one camera, "Test camera", whose source element is built from that description instead of a
// device. The rest of the pipeline is the one a real camera gets.
class GstCameraDirectory : public CameraDirectory
{
public:
    GstCameraDirectory();
    QCoro::Task<QList<CameraDescription>> availableCameras() override;
    std::unique_ptr<CameraController> createController(const CameraDescription& camera) override;

private:
    QString m_testSource;
};

// The directory of this platform's cameras.
std::unique_ptr<CameraDirectory> createCameraDirectory();

} // namespace vorlen
