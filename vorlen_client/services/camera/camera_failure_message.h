#pragma once

#include <QString>
#include <exception>

namespace vorlen {

// What the camera area says when the camera could not be opened: a request for the camera
// permission when the failure is about access rights, otherwise that audio-only still works.
QString cameraFailureMessage(const std::exception& error);

} // namespace vorlen
