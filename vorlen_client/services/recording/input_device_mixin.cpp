/*
 * Chooses the input device and opens the microphone just to keep levels moving. Monitoring uses
 * the recorder passed in and does not start while that recorder already runs a stream. The chosen
 * device goes into the configuration that startInputMonitoring() hands over.
 */
#include "vorlen_client/services/recording/input_device_mixin.h"

#include "vorlen_client/services/recording/capture_config.h"
#include "vorlen_client/services/recording/microphone_recorder.h"
#include "vorlen_client/services/recording/recorder_stop.h"

#include <QCoro/QCoroTask>

namespace vorlen {

InputDeviceMixin::InputDeviceMixin(MicrophoneRecorder& recorder) : m_recorder(recorder) {}

CaptureConfig InputDeviceMixin::configWithDevice() const
{
    CaptureConfig config;
    config.device = m_selectedDevice;
    return config;
}

QList<AudioInputDevice> InputDeviceMixin::listInputDevices()
{
    return m_recorder.listInputDevices();
}

QCoro::Task<void> InputDeviceMixin::setInputDevice(AudioInputDevice device)
{
    if (m_selectedDevice == device)
        co_return;
    m_selectedDevice = std::move(device);
    if (m_isMonitoring) {
        // A running stream was opened with the earlier device, so monitoring is closed and
        // reopened. The wait is needed: startInputMonitoring() returns at once while
        // m_isMonitoring is still true.
        co_await stopInputMonitoring();
        startInputMonitoring();
    }
}

void InputDeviceMixin::startInputMonitoring()
{
    if (m_isMonitoring || m_recorder.isRecording())
        return;
    m_recorder.startStream(configWithDevice());
    m_monitorSubscription =
        QObject::connect(&m_recorder, &MicrophoneRecorder::chunkReceived, [](const QByteArray&) {});
    // Set last, so that a throwing startStream() leaves monitoring off.
    m_isMonitoring = true;
}

QCoro::Task<void> InputDeviceMixin::stopInputMonitoring()
{
    if (!m_isMonitoring)
        co_return;
    QObject::disconnect(m_monitorSubscription);
    m_monitorSubscription = {};
    co_await stopRecorder(m_recorder, std::chrono::milliseconds(-1));
    m_isMonitoring = false;
}

QCoro::Task<void> InputDeviceMixin::disposeInputMonitoring()
{
    co_await stopInputMonitoring();
}

} // namespace vorlen
