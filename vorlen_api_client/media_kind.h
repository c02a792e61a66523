#pragma once

#include <QString>

namespace vorlen {

// The recordings a meeting can hold; the wire name is the upload's "kind" field and the
// last path segment of a download.
enum class MediaKind { microphone, system, webcam };

QString mediaKindName(MediaKind kind);

} // namespace vorlen
