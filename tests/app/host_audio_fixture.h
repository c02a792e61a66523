#pragma once

#include <QString>

namespace vorlen {
class BinaryMessenger;
} // namespace vorlen

namespace vorlen::test {

// The host's system-audio service, once for the whole run, as the host provides it to the app:
// capture clients of closed screens may still be stopping when the next test starts.
BinaryMessenger& hostAudioMessenger();

// Ten minutes of a 48 kHz stereo tone at half scale, made once per run, for the fixtures' players.
QString recordingToneFile();

} // namespace vorlen::test
