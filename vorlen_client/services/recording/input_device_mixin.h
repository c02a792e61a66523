#pragma once

#include "vorlen_client/services/recording/audio_input_device.h"

#include <QCoro/QCoroFwd>
#include <QList>
#include <QMetaObject>
#include <optional>

namespace vorlen {

class MicrophoneRecorder;
struct CaptureConfig;

// The device part of the capture session: the device list, the chosen device and input
// monitoring (the microphone open with its data discarded, so that levels move).
class InputDeviceMixin
{
public:
    explicit InputDeviceMixin(MicrophoneRecorder& recorder);

    CaptureConfig configWithDevice() const;
    const std::optional<AudioInputDevice>& selectedDevice() const { return m_selectedDevice; }
    bool isMonitoring() const { return m_isMonitoring; }

    QList<AudioInputDevice> listInputDevices();
    QCoro::Task<void> setInputDevice(AudioInputDevice device);
    void startInputMonitoring();
    QCoro::Task<void> stopInputMonitoring();
    QCoro::Task<void> disposeInputMonitoring();

private:
    MicrophoneRecorder& m_recorder;
    std::optional<AudioInputDevice> m_selectedDevice;
    QMetaObject::Connection m_monitorSubscription;
    bool m_isMonitoring = false;
};

} // namespace vorlen
