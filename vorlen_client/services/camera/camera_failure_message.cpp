/*
 * Reduces a camera failure to one of two translated sentences. The overloads for exceptions find
 * out the kind and leave the choice to the first one.
 */
#include "vorlen_client/services/camera/camera_failure_message.h"

#include "vorlen_client/l10n/vorlen_l10n.h"
#include "vorlen_client/services/camera/camera_error.h"

namespace vorlen {

QString cameraFailureMessage(CameraErrorKind kind)
{
    // Without a default, compilers can warn here when a new kind is added.
    switch (kind) {
    case CameraErrorKind::permissionDenied:
        return l10n().cameraPermissionRequired();
    case CameraErrorKind::busy:
    case CameraErrorKind::unavailable:
    case CameraErrorKind::notInstalled:
    case CameraErrorKind::recordingFile:
    case CameraErrorKind::invalidState:
        break;
    }
    return l10n().cameraUnavailable();
}

QString cameraFailureMessage(const std::exception_ptr& failure)
{
    if (failure) {
        // An exception_ptr can only be looked into by throwing it again; what is no CameraError
        // falls through to unavailable.
        try {
            std::rethrow_exception(failure);
        } catch (const CameraError& error) {
            return cameraFailureMessage(error.kind());
        } catch (...) {
        }
    }
    return cameraFailureMessage(CameraErrorKind::unavailable);
}

QString cameraFailureMessage(const std::exception& error)
{
    if (const auto* cameraError = dynamic_cast<const CameraError*>(&error))
        return cameraFailureMessage(cameraError->kind());
    // The temporary CameraError lends its text rule.
    return cameraFailureMessage(CameraError(QString::fromUtf8(error.what())).kind());
}

} // namespace vorlen
