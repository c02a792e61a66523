#pragma once

#include "vorlen_client/services/recording/desktop_recording_dependency_issue.h"

#include <QCoro/QCoroFwd>
#include <optional>

namespace vorlen {

// On the desktop the microphone needs no permission prompt: always true.
QCoro::Task<bool> requestMicrophonePermission();
// Nothing the desktop build needs can be missing: always none.
QCoro::Task<std::optional<DesktopRecordingDependencyIssue>> verifyDesktopRecordingDependencies();

} // namespace vorlen
