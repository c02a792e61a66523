/*
 * Feeds the recorder's level readings into an AmplitudeStream while it has listeners. The stream
 * calls startAmplitude() when the first listener arrives and stopAmplitude() when the last has
 * left. The recorder is only referenced and must outlive the mixin.
 */
#include "vorlen_client/services/recording/amplitude_mixin.h"

#include "vorlen_client/services/recording/amplitude_stream.h"
#include "vorlen_client/services/recording/microphone_recorder.h"

#include <algorithm>

namespace vorlen {

AmplitudeMixin::AmplitudeMixin(MicrophoneRecorder& recorder) : m_recorder(recorder) {}

AmplitudeMixin::~AmplitudeMixin()
{
    disposeAmplitude();
}

double AmplitudeMixin::levelFromDbfs(double currentDbfs)
{
    // Returning here keeps the result from going negative; above it, -30 dBFS gives 0.5 and +6 is
    // capped at 1.0.
    if (currentDbfs <= -60.0)
        return 0.0;
    return std::min(1.0, (currentDbfs + 60.0) / 60.0);
}

AmplitudeStream* AmplitudeMixin::amplitudeStream()
{
    // Made on first request and then shared; a call after disposeAmplitude() makes a new stream.
    if (!m_amplitudeController)
        m_amplitudeController =
            std::make_unique<AmplitudeStream>([this] { startAmplitude(); }, [this] { stopAmplitude(); });
    return m_amplitudeController.get();
}

void AmplitudeMixin::startAmplitude()
{
    // A second connection would deliver each reading twice.
    if (m_amplitudeSubscription)
        return;
    m_amplitudeSubscription = QObject::connect(&m_recorder, &MicrophoneRecorder::amplitudeRead, &m_recorder,
                                               [this](double currentDbfs) {
                                                   if (m_amplitudeController)
                                                       m_amplitudeController->add(levelFromDbfs(currentDbfs));
                                               });
    m_recorder.startAmplitude(std::chrono::milliseconds(kIntervalMs));
}

void AmplitudeMixin::stopAmplitude()
{
    // A listener may be connected again by now, and then the readings go on.
    if (m_amplitudeController && m_amplitudeController->hasListener())
        return;
    if (!m_amplitudeSubscription)
        return;
    QObject::disconnect(m_amplitudeSubscription);
    m_amplitudeSubscription = {};
    m_recorder.stopAmplitude();
}

void AmplitudeMixin::disposeAmplitude()
{
    // Unlike stopAmplitude(), this stops the readings even while someone listens.
    if (m_amplitudeSubscription) {
        QObject::disconnect(m_amplitudeSubscription);
        m_amplitudeSubscription = {};
        m_recorder.stopAmplitude();
    }
    if (m_amplitudeController) {
        // Closing first so that the listeners' departure does not restart the readings.
        auto controller = std::move(m_amplitudeController);
        controller->close();
    }
}

} // namespace vorlen
