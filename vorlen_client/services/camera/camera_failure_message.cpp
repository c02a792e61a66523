/*
 * Chooses between two fixed texts by looking for "permission" in the error's text, ignoring case;
 * the original text is dropped.
 */
#include "vorlen_client/services/camera/camera_failure_message.h"

namespace vorlen {

QString cameraFailureMessage(const std::exception& error)
{
    if (QString::fromUtf8(error.what()).toLower().contains(QLatin1String("permission")))
        return QStringLiteral("Camera permission is required to use video.");
    return QStringLiteral("Camera unavailable. You can still record audio-only.");
}

} // namespace vorlen
