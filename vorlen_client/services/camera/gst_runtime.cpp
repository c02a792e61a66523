/*
 * Starts GStreamer and turns its errors into the camera's own kinds and wording. The functions
 * that take a bus message unpack it and end in the gstFailure overload for an error and a debug
 * text, which settles the kind first and then words the text to match.
 */
#include "vorlen_client/services/camera/gst_runtime.h"

#include "vorlen_client/services/camera/camera_error.h"

#include <cstring>
#include <gst/gst.h>
#include <mutex>

namespace vorlen {

namespace {

// A null debug text matches nothing. The search is case-sensitive, so reasons must be spelled as
// the system writes them.
bool debugSays(const char* debug, std::initializer_list<const char*> reasons)
{
    if (!debug)
        return false;
    for (const char* reason : reasons) {
        if (std::strstr(debug, reason))
            return true;
    }
    return false;
}

// The first match wins: a debug text with both a permission and a busy reason gives
// permissionDenied. A null error can still be classified by its debug text.
CameraErrorKind kindOf(const GError* error, const char* debug)
{
    // v4l2src reports a refused or busy open() as a generic open failure; the system's reason is
    // only in the debug text.
    if ((error && error->domain == GST_RESOURCE_ERROR && error->code == GST_RESOURCE_ERROR_NOT_AUTHORIZED) ||
        debugSays(debug, {"Permission denied", "EACCES", "Operation not permitted"}))
        return CameraErrorKind::permissionDenied;
    if ((error && error->domain == GST_RESOURCE_ERROR && error->code == GST_RESOURCE_ERROR_BUSY) ||
        debugSays(debug, {"Device or resource busy", "EBUSY"}))
        return CameraErrorKind::busy;
    if (error && error->domain == GST_CORE_ERROR && error->code == GST_CORE_ERROR_MISSING_PLUGIN)
        return CameraErrorKind::notInstalled;
    return CameraErrorKind::unavailable;
}

} // namespace

void ensureGstreamer()
{
    static std::once_flag once;
    // Threads that arrive during the first call wait here until gst_init has returned.
    std::call_once(once, [] { gst_init(nullptr, nullptr); });
}

GstFailure gstFailure(const GError* error, const char* debug)
{
    const CameraErrorKind kind = kindOf(error, debug);
    QString text = error && error->message ? QString::fromUtf8(error->message)
                                           : QStringLiteral("The camera pipeline failed");
    // People reading the text must learn that it is about access rights.
    if (kind == CameraErrorKind::permissionDenied &&
        !text.contains(QLatin1String("permission"), Qt::CaseInsensitive))
        text = QStringLiteral("Camera permission denied: ") + text;
    return {kind, text};
}

GstFailure gstFailure(GstMessage* errorMessage)
{
    GError* error = nullptr;
    gchar* debug = nullptr;
    gst_message_parse_error(errorMessage, &error, &debug);
    GstFailure failure = gstFailure(error, debug);
    // The parse handed both values to this function. They are freed only now because gstFailure
    // reads them to build its own text.
    g_clear_error(&error);
    g_free(debug);
    return failure;
}

QString gstErrorText(const GError* error, const char* debug)
{
    return gstFailure(error, debug).text;
}

QString gstErrorText(GstMessage* errorMessage)
{
    return gstFailure(errorMessage).text;
}

} // namespace vorlen
