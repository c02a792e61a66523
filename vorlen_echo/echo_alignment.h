#pragma once

#include <cstdint>
#include <vector>

namespace vorlen {

class WavFileReader;

// How the meeting audio lines up with its echo in the microphone track: the echo heard at
// microphone time t left the loudspeaker at meeting-audio time t - delayAt(t). The delay grows or
// shrinks linearly with the drift between the two devices' clocks.
struct EchoAlignment
{
    double delaySeconds = 0; // at the start of the microphone track
    double drift = 0;        // change of the delay per second (1e-4 is 100 ppm)
    int measurements = 0;    // windows that agreed with the line; 0: no echo found (fewer than two)
    double delayAt(double seconds) const { return delaySeconds + drift * seconds; }
};

// Finds the alignment by cross-correlating short windows of the two tracks spread over the whole
// recording (phase-transform weighted, so that the room's colouring does not blur the peak), then
// fitting a line through the delays that agree.
class EchoAlignmentEstimator
{
public:
    static constexpr double kMinDelay = -0.5; // a meeting-audio capture that started late
    static constexpr double kMaxDelay = 1.0;

    static EchoAlignment estimate(WavFileReader& microphone, WavFileReader& meeting);

    // One window's delay, or none when the window holds no clear echo. Signals at kRate.
    struct Window
    {
        double atSeconds;
        double delaySeconds;
    };
    static constexpr int kRate = 4000;
    static bool measureWindow(const std::vector<float>& microphone, const std::vector<float>& meeting,
                              double& delaySeconds);
    static EchoAlignment fit(std::vector<Window> windows);
};

} // namespace vorlen
