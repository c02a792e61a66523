/*
 * Stores the message as UTF-8 in std::runtime_error and converts it back on request.
 */
#include "vorlen_client/services/camera/camera_error.h"

namespace vorlen {

CameraError::CameraError(const QString& message) : std::runtime_error(message.toStdString()) {}

QString CameraError::message() const
{
    return QString::fromStdString(what());
}

} // namespace vorlen
