#pragma once

#include <QMetaObject>
#include <memory>

namespace vorlen {

class AmplitudeStream;
class MicrophoneRecorder;

// The level part of the capture session: reads the recorder's dBFS readings every 120 ms while
// anyone listens, and turns them into levels between 0.0 and 1.0.
class AmplitudeMixin
{
public:
    static constexpr int kIntervalMs = 120;

    explicit AmplitudeMixin(MicrophoneRecorder& recorder);
    ~AmplitudeMixin();

    // 0.0 at or below -60 dBFS, rising linearly to 1.0 at 0 dBFS and above.
    static double levelFromDbfs(double currentDbfs);

    AmplitudeStream* amplitudeStream();
    void disposeAmplitude();

private:
    void startAmplitude();
    void stopAmplitude();

    MicrophoneRecorder& m_recorder;
    std::unique_ptr<AmplitudeStream> m_amplitudeController;
    QMetaObject::Connection m_amplitudeSubscription;
};

} // namespace vorlen
