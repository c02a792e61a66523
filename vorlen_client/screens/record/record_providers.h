#pragma once

#include "vorlen_client/framework/provider_container.h"
#include "vorlen_client/framework/provider_node.h"
#include "vorlen_client/framework/state_provider.h"

#include <memory>

namespace vorlen {

class BinaryMessenger;
class CameraDirectory;

// The cameras the recording screen may open; one directory for the app's whole run.
class CameraDirectoryHolder : public ProviderNode
{
public:
    explicit CameraDirectoryHolder(std::unique_ptr<CameraDirectory> directory);
    ~CameraDirectoryHolder() override;

    CameraDirectory& directory() { return *m_directory; }

private:
    std::unique_ptr<CameraDirectory> m_directory;
};

// The platform's camera directory (GStreamer on the desktop).
std::unique_ptr<CameraDirectoryHolder> createCameraDirectoryHolder(ProviderContainer& container);

inline const ProviderDefinition<CameraDirectoryHolder> cameraDirectoryProvider{&createCameraDirectoryHolder};

// The messenger to the host's services ("vorlen/system_audio"); none where no host runs, and then
// meeting audio cannot be recorded.
inline const ProviderDefinition<StateProvider<BinaryMessenger*>> hostMessengerProvider{
    [](ProviderContainer&) { return std::make_unique<StateProvider<BinaryMessenger*>>(nullptr); }};

} // namespace vorlen
