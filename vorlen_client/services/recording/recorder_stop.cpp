/*
 * Lets a stop that ends at once complete without suspending, and otherwise waits for the
 * recorder's signal.
 */
#include "vorlen_client/services/recording/recorder_stop.h"

#include "vorlen_client/services/recording/microphone_recorder.h"

#include <QCoro/QCoroSignal>
#include <QCoro/QCoroTask>
#include <QPointer>

namespace vorlen {

QCoro::Task<bool> stopRecorder(MicrophoneRecorder& recorder, std::chrono::milliseconds limit)
{
    QPointer<MicrophoneRecorder> guard = &recorder;
    recorder.stop();
    // A recorder destroyed inside stop() counts as stopped and is not touched again.
    if (!guard || !recorder.isRecording())
        co_return true;
    const auto done = co_await qCoro(&recorder, &MicrophoneRecorder::stopped, limit);
    co_return done.has_value();
}

} // namespace vorlen
