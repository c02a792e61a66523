#pragma once

#include <QString>

typedef struct _GError GError;
typedef struct _GstMessage GstMessage;

namespace vorlen {

// Initialises GStreamer once per process; later calls return at once.
void ensureGstreamer();

// The text of a GStreamer error, saying "permission" when the device refused this user.
QString gstErrorText(const GError* error, const char* debug);
// The same for an error message taken from a bus.
QString gstErrorText(GstMessage* errorMessage);

} // namespace vorlen
