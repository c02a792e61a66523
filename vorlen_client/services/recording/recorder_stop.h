#pragma once

#include <QCoro/QCoroFwd>
#include <chrono>

namespace vorlen {

class MicrophoneRecorder;

// Stops the recorder and waits until its stream has ended. Completes with false when `limit`
// passes first; a negative limit waits without one.
QCoro::Task<bool> stopRecorder(MicrophoneRecorder& recorder, std::chrono::milliseconds limit);

} // namespace vorlen
