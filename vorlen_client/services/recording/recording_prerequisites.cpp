/*
 * Both coroutines answer with a constant and wait for nothing, so awaiting them costs no round
 * trip.
 */
#include "vorlen_client/services/recording/recording_prerequisites.h"

#include <QCoro/QCoroTask>

namespace vorlen {

QCoro::Task<bool> requestMicrophonePermission()
{
    co_return true;
}

QCoro::Task<std::optional<DesktopRecordingDependencyIssue>> verifyDesktopRecordingDependencies()
{
    co_return std::nullopt;
}

} // namespace vorlen
