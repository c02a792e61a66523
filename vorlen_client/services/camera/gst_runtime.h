#pragma once

#include <QString>

typedef struct _GError GError;
typedef struct _GstMessage GstMessage;

namespace vorlen {

enum class CameraErrorKind;

// Initialises GStreamer once per process; later calls return at once.
void ensureGstreamer();

// A GStreamer error as the camera reports it.
struct GstFailure
{
    CameraErrorKind kind;
    QString text;
};

// What a GStreamer error means for the camera: its kind from the error's domain and code and from
// the system error that the debug text carries; its text says "permission" when the device
// refused this user.
GstFailure gstFailure(const GError* error, const char* debug);
// The same for an error message taken from a bus.
GstFailure gstFailure(GstMessage* errorMessage);

// The text alone.
QString gstErrorText(const GError* error, const char* debug);
QString gstErrorText(GstMessage* errorMessage);

} // namespace vorlen
