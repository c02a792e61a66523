#include "vorlen_client/screens/record/record_providers.h"

#include "vorlen_client/services/camera/camera_controller.h"
#include "vorlen_client/services/camera/camera_directory.h"

#include <QCoroTask>

namespace vorlen {

namespace {

// Stands in until the platform offers cameras: none found, so recordings are audio only.
class NoCameraDirectory : public CameraDirectory
{
public:
    QCoro::Task<QList<CameraDescription>> availableCameras() override { co_return {}; }
    std::unique_ptr<CameraController> createController(const CameraDescription&) override { return nullptr; }
};

} // namespace

CameraDirectoryHolder::CameraDirectoryHolder(std::unique_ptr<CameraDirectory> directory)
    : m_directory(std::move(directory))
{
}

CameraDirectoryHolder::~CameraDirectoryHolder() = default;

std::unique_ptr<CameraDirectoryHolder> createCameraDirectoryHolder(ProviderContainer&)
{
    return std::make_unique<CameraDirectoryHolder>(std::make_unique<NoCameraDirectory>());
}

} // namespace vorlen
