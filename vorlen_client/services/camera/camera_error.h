#pragma once

#include <QString>
#include <stdexcept>

namespace vorlen {

// Why the camera facility failed, as the place that failed knows it.
enum class CameraErrorKind {
    permissionDenied, // this user may not open the device
    busy,             // another program holds the device
    unavailable,      // no such device, or it failed or stopped delivering pictures
    notInstalled,     // a GStreamer element the pipeline needs is missing
    recordingFile,    // the video file could not be created
    invalidState,     // the call does not fit the camera's state (not open, already recording)
};

// A failure of the camera facility: its kind, and a message that says what went wrong.
class CameraError : public std::runtime_error
{
public:
    CameraError(CameraErrorKind kind, const QString& message);
    // A failure known only by its text (one reported from elsewhere): refused access when the
    // text speaks of permission, otherwise unavailable. The camera's own code names the kind.
    explicit CameraError(const QString& message);

    CameraErrorKind kind() const { return m_kind; }
    QString message() const;

private:
    CameraErrorKind m_kind;
};

} // namespace vorlen
