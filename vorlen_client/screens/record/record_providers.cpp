/*
 * Wraps the platform's camera directory in a provider node that owns it.
 */
#include "vorlen_client/screens/record/record_providers.h"

#include "vorlen_client/services/camera/camera_directory.h"
#include "vorlen_client/services/camera/gst_camera_directory.h"

namespace vorlen {

CameraDirectoryHolder::CameraDirectoryHolder(std::unique_ptr<CameraDirectory> directory)
    : m_directory(std::move(directory))
{}

// Defined here because the header only forward-declares CameraDirectory, and unique_ptr needs the
// full type to delete it.
CameraDirectoryHolder::~CameraDirectoryHolder() = default;

std::unique_ptr<CameraDirectoryHolder> createCameraDirectoryHolder(ProviderContainer&)
{
    return std::make_unique<CameraDirectoryHolder>(createCameraDirectory());
}

} // namespace vorlen
