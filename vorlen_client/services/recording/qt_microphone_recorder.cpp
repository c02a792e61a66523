/*
 * Captures 16-bit PCM through a QAudioSource that startStream() opens: each readyRead leads to
 * readAvailable(), which updates the peak and emits chunkReceived(). A non-null m_source is what
 * marks a running stream for isRecording(), pause(), resume() and stop(). Beside the data run two
 * timers, one turning the peak into levels and one looking each second for a stream that delivers
 * nothing. A stall or device error is reported once per stream through streamFailed(), and the
 * source stays in place until stop() is called.
 */
#include "vorlen_client/services/recording/qt_microphone_recorder.h"

#include "vorlen_client/l10n/vorlen_l10n.h"
#include "vorlen_client/services/recording/capture_config.h"
#include "vorlen_pulse/pulse_server_defaults.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSource>
#include <QMediaDevices>
#include <cmath>
#include <cstring>
#include <stdexcept>

namespace vorlen {

namespace {

// Checked once a second, so a stall is reported roughly four to five seconds after the last data.
constexpr qint64 kStallLimitMs = 4000;
constexpr qint64 kHoldLevelMs = 500;

// Qt's device list with PulseAudio's default source moved to the front.
QList<QAudioDevice> orderedInputs()
{
    QList<QAudioDevice> inputs = QMediaDevices::audioInputs();
    // The server's source name is compared byte for byte with Qt's device id; without a match the
    // order stays Qt's own.
    const QByteArray defaultName = pulseServerDefaults().sourceName.toUtf8();
    for (qsizetype i = 0; i < inputs.size(); ++i) {
        if (inputs[i].id() == defaultName) {
            inputs.move(i, 0);
            break;
        }
    }
    return inputs;
}

QString describe(QAudio::Error error)
{
    switch (error) {
    case QAudio::OpenError:
        return l10n().microphoneNotOpened();
    case QAudio::IOError:
        return l10n().microphoneReadFailed();
    case QAudio::UnderrunError:
        return l10n().microphoneStalled();
    case QAudio::FatalError:
        return l10n().audioSystemFailed();
    case QAudio::NoError:
        break;
    }
    // Empty for NoError, which startStream() replaces with a general message.
    return {};
}

} // namespace

QtMicrophoneRecorder::QtMicrophoneRecorder(QObject* parent, std::chrono::milliseconds bufferTime)
    : MicrophoneRecorder(parent), m_bufferTime(bufferTime)
{
    connect(&m_amplitudeTimer, &QTimer::timeout, this, &QtMicrophoneRecorder::emitAmplitude);
    m_stallTimer.setInterval(1000);
    connect(&m_stallTimer, &QTimer::timeout, this, &QtMicrophoneRecorder::checkForSilence);
}

QtMicrophoneRecorder::~QtMicrophoneRecorder()
{
    stop();
}

void QtMicrophoneRecorder::startStream(const CaptureConfig& config)
{
    stop();
    const QList<QAudioDevice> inputs = orderedInputs();
    QAudioDevice device;
    if (config.device) {
        for (const QAudioDevice& candidate : inputs) {
            if (QString::fromUtf8(candidate.id()) == config.device->id) {
                device = candidate;
                break;
            }
        }
        // A chosen device that is missing is an error of its own and does not fall back to the
        // default input.
        if (device.isNull())
            throw std::runtime_error(l10n().microphoneNotAvailable(config.device->label).toStdString());
    } else if (!inputs.isEmpty()) {
        device = inputs.first();
    }
    if (device.isNull())
        throw std::runtime_error(l10n().noMicrophone().toStdString());

    QAudioFormat format;
    format.setSampleRate(CaptureConfig::kSampleRate);
    format.setChannelCount(CaptureConfig::kChannels);
    format.setSampleFormat(QAudioFormat::Int16);

    auto* source = new QAudioSource(device, format, this);
    // Bytes for m_bufferTime at two bytes a sample: 16000 Hz mono and 100 ms, for instance, would
    // give 16000 * 1 * 2 * 100 / 1000 = 3200. It is set before start(), which opens the device
    // with it.
    source->setBufferSize(
        qsizetype(CaptureConfig::kSampleRate * CaptureConfig::kChannels * 2 * m_bufferTime.count() / 1000));
    QIODevice* input = source->start();
    if (!input || source->error() != QAudio::NoError) {
        // Read before the source is deleted. The members are set only after this check, so a
        // failed start leaves isRecording() false.
        const QString reason = describe(source->error());
        delete source;
        throw std::runtime_error((reason.isEmpty() ? l10n().microphoneNotOpened() : reason).toStdString());
    }
    m_source = source;
    m_input = input;
    m_paused = false;
    m_stallReported = false;
    m_sinceData.start();
    connect(input, &QIODevice::readyRead, this, &QtMicrophoneRecorder::readAvailable);
    connect(source, &QAudioSource::stateChanged, this, &QtMicrophoneRecorder::onStateChanged);
    m_stallTimer.start();
}

void QtMicrophoneRecorder::stop()
{
    if (!m_source)
        return;
    m_stallTimer.stop();
    // What the device has buffered is part of the recording; reading it before stopping keeps the
    // last fraction of a second that would otherwise be cut.
    readAvailable();
    QAudioSource* source = m_source;
    // The members are cleared and the signals disconnected before source->stop(), so the state
    // change it causes cannot come back as a failure, and isRecording() is already false when
    // stopped() is emitted.
    m_source = nullptr;
    m_input = nullptr;
    source->disconnect(this);
    source->stop();
    delete source;
    m_paused = false;
    emit stopped();
}

void QtMicrophoneRecorder::pause()
{
    if (!m_source)
        return;
    // Also tells checkForSilence() that missing data is expected now, as a suspended source
    // delivers none.
    m_paused = true;
    m_source->suspend();
}

void QtMicrophoneRecorder::resume()
{
    if (!m_source)
        return;
    m_paused = false;
    // Without this a ten-minute pause would count as ten minutes without data, and the next check
    // would report a stall.
    m_sinceData.restart();
    m_source->resume();
}

bool QtMicrophoneRecorder::isRecording() const
{
    return m_source != nullptr;
}

QList<AudioInputDevice> QtMicrophoneRecorder::listInputDevices()
{
    QList<AudioInputDevice> devices;
    for (const QAudioDevice& device : orderedInputs())
        devices.append({QString::fromUtf8(device.id()), device.description()});
    return devices;
}

void QtMicrophoneRecorder::startAmplitude(std::chrono::milliseconds interval)
{
    // Drops a peak left from before, so the first level covers only new audio.
    m_peak = -1;
    m_amplitudeTimer.start(interval);
}

void QtMicrophoneRecorder::stopAmplitude()
{
    m_amplitudeTimer.stop();
}

void QtMicrophoneRecorder::readAvailable()
{
    // Null after stop(), and, being a QPointer, also when the device object itself has been
    // deleted.
    if (!m_input)
        return;
    const QByteArray pcm = m_input->readAll();
    if (pcm.isEmpty())
        return;
    // Reached only with real data: an empty read returns above and does not put off the stall
    // report.
    m_sinceData.restart();
    // An odd last byte would be left out of the peak but still be part of the emitted chunk.
    const qsizetype samples = pcm.size() / 2;
    const char* bytes = pcm.constData();
    int peak = m_peak < 0 ? 0 : m_peak;
    for (qsizetype i = 0; i < samples; ++i) {
        qint16 sample;
        std::memcpy(&sample, bytes + 2 * i, 2);
        // Kept as an int, since the magnitude of -32768 is one more than a qint16 can hold.
        const int magnitude = sample < 0 ? -int(sample) : int(sample);
        if (magnitude > peak)
            peak = magnitude;
    }
    m_peak = peak;
    emit chunkReceived(pcm);
}

void QtMicrophoneRecorder::emitAmplitude()
{
    if (m_peak >= 0) {
        // A peak of 3277 is about a tenth of full scale and gives -20 dBFS; 32768 is capped to 0
        // dBFS, and 0 goes straight to the floor of -160.
        m_lastDbfs =
            m_peak > 0 ? std::max(-160.0, 20.0 * std::log10(std::min(1.0, m_peak / 32767.0))) : -160.0;
    } else if (!m_source || m_paused || m_sinceData.elapsed() > kHoldLevelMs) {
        // Chunks can arrive further apart than a reading; only a real gap reads as silence.
        m_lastDbfs = -160.0;
    }
    // Marks the peak as used, so a reading before the next chunk goes to the branch that holds the
    // level.
    m_peak = -1;
    emit amplitudeRead(m_lastDbfs);
}

void QtMicrophoneRecorder::checkForSilence()
{
    if (!m_source || m_paused || m_stallReported)
        return;
    if (m_sinceData.elapsed() >= kStallLimitMs) {
        // Shared with onStateChanged(), so one broken stream gives one message; only startStream()
        // clears it.
        m_stallReported = true;
        emit streamFailed(l10n().microphoneStalled());
    }
}

void QtMicrophoneRecorder::onStateChanged()
{
    if (!m_source || m_source->error() == QAudio::NoError)
        return;
    // An error while the source is not stopped is passed over here; if data stays away as well,
    // checkForSilence() reports it.
    if (m_source->state() == QAudio::StoppedState && !m_stallReported) {
        m_stallReported = true;
        emit streamFailed(describe(m_source->error()));
    }
}

} // namespace vorlen
