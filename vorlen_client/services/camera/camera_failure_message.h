#pragma once

#include <QString>
#include <exception>

namespace vorlen {

enum class CameraErrorKind;

// What the camera area says when the camera could not be opened or stopped working: a request
// for the camera permission when access was refused, otherwise that audio-only still works.
QString cameraFailureMessage(CameraErrorKind kind);
// For a failure as caught: a CameraError by its kind; any other failure means the camera is
// unavailable.
QString cameraFailureMessage(const std::exception_ptr& failure);
// For a failure known only by its text: a CameraError by its kind, any other by its wording.
// Prefer the overloads above, which do not read the text.
QString cameraFailureMessage(const std::exception& error);

} // namespace vorlen
