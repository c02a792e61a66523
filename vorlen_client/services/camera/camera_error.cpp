/*
 * Builds the camera's exception from a kind or, when only text is known, from a guess at the kind.
 */
#include "vorlen_client/services/camera/camera_error.h"

namespace vorlen {

namespace {

CameraErrorKind kindFromText(const QString& message)
{
    // "Permission denied" gives permissionDenied; "Device busy" gives unavailable, since text
    // leads to no other kind.
    return message.contains(QLatin1String("permission"), Qt::CaseInsensitive)
               ? CameraErrorKind::permissionDenied
               : CameraErrorKind::unavailable;
}

} // namespace

CameraError::CameraError(CameraErrorKind kind, const QString& message)
    : std::runtime_error(message.toStdString()), m_kind(kind)
{}

CameraError::CameraError(const QString& message) : CameraError(kindFromText(message), message) {}

QString CameraError::message() const
{
    return QString::fromStdString(what());
}

} // namespace vorlen
