#pragma once

#include <optional>
#include <string>

namespace vorlen::server {

// Why the uploaded body at `path` is not what its media type `type` (normalised) says, or nothing
// when it is, or when the type is not one the server reads itself.
std::optional<std::string> contentMismatch(const std::string& path, const std::string& type);

} // namespace vorlen::server
