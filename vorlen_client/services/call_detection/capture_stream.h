#pragma once

#include <QString>
#include <QtGlobal>

namespace vorlen {

// What the sound server tells about one capture stream (a source output) and the source it
// records from.
struct CaptureStream
{
    quint32 index = 0;
    QString applicationName; // application.name
    QString processBinary;   // application.process.binary
    qint64 processId = 0;    // application.process.id; 0 when not given
    QString mediaRole;       // media.role
    QString mediaName;       // media.name
    // PulseAudio resamples a stream opened with PA_STREAM_PEAK_DETECT with "peaks"; PipeWire's
    // server says "PipeWire" there and marks the stream resample.peaks and stream.monitor instead.
    QString resampleMethod;
    bool peaksProperty = false;   // resample.peaks = "true"
    bool monitorProperty = false; // stream.monitor = "true"
    quint32 sampleRate = 0;
    bool corked = false;
    // The source is a sink's monitor (the computer's sound), not a microphone.
    bool sourceIsMonitor = false;

    friend bool operator==(const CaptureStream&, const CaptureStream&) = default;
};

} // namespace vorlen
