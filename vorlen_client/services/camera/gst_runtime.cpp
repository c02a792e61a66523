#include "vorlen_client/services/camera/gst_runtime.h"

#include <cstring>
#include <gst/gst.h>
#include <mutex>

namespace vorlen {

void ensureGstreamer()
{
    static std::once_flag once;
    std::call_once(once, [] { gst_init(nullptr, nullptr); });
}

QString gstErrorText(const GError* error, const char* debug)
{
    const QString text = error && error->message ? QString::fromUtf8(error->message)
                                                 : QStringLiteral("The camera pipeline failed");
    // v4l2src reports a refused open() as a generic open failure; the reason is only in the debug
    // text. Users must learn that it is about access rights.
    const bool refused =
        (error && error->domain == GST_RESOURCE_ERROR && error->code == GST_RESOURCE_ERROR_NOT_AUTHORIZED) ||
        (debug && (std::strstr(debug, "Permission denied") || std::strstr(debug, "EACCES") ||
                   std::strstr(debug, "Operation not permitted")));
    if (refused && !text.toLower().contains(QLatin1String("permission")))
        return QStringLiteral("Camera permission denied: ") + text;
    return text;
}

QString gstErrorText(GstMessage* errorMessage)
{
    GError* error = nullptr;
    gchar* debug = nullptr;
    gst_message_parse_error(errorMessage, &error, &debug);
    const QString text = gstErrorText(error, debug);
    g_clear_error(&error);
    g_free(debug);
    return text;
}

} // namespace vorlen
