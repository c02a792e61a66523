/*
 * Defines the provider that creates the upload compression setting with the default settings store
 * and an empty encoder factory.
 */
#pragma once

#include "vorlen_client/framework/provider_container.h"
#include "vorlen_client/services/recording/upload_compression_setting.h"

#include <memory>

namespace vorlen {

inline const ProviderDefinition<UploadCompressionSetting> uploadCompressionProvider{
    [](ProviderContainer&) { return std::make_unique<UploadCompressionSetting>(); }};

} // namespace vorlen
