#pragma once

#include <QString>
#include <optional>

namespace vorlen {

struct CaptureStream;

// The call application a stream's application.name and application.process.binary belong to,
// by its usual name ("Zoom", "Firefox"); none when neither is one we know. The binary decides
// first: names are set by the application and vary more ("ZOOM VoiceEngine").
std::optional<QString> callApplicationName(const QString& applicationName, const QString& processBinary);

// The call application behind a stream, when it counts as a call: someone's microphone opened by
// a call application, not a level meter, not paused, not production audio, not this process.
std::optional<QString> callApplicationOf(const CaptureStream& stream, qint64 ownProcessId);

// A stream that only meters a level: opened with peak detection (PulseAudio resamples it with
// "peaks", PipeWire marks it resample.peaks / stream.monitor), at a rate no voice is carried at
// (meters ask for ~25 values a second), or named as pavucontrol names its meters. Any one sign
// is enough: a call never shows any of them.
bool isLevelMeter(const CaptureStream& stream);

} // namespace vorlen
