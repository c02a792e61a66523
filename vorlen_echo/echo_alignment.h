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

// The delays searched, in seconds. The two captures start apart by up to a couple of seconds
// (a sound server may take that long to deliver the first data of an idle device): a microphone
// capture that started late gives a negative delay, a late meeting-audio capture a longer one.
struct EchoDelayRange
{
    double min = -3.0;
    double max = 3.0;
};

// Finds the alignment by cross-correlating short windows of the two tracks spread over the whole
// recording (phase-transform weighted, so that the room's colouring does not blur the peak), then
// fitting a line through the delays that agree.
class EchoAlignmentEstimator
{
public:
    static EchoAlignment estimate(WavFileReader& microphone, WavFileReader& meeting,
                                  EchoDelayRange range = {});

    // One window's delay, or none when the window holds no clear echo. Signals at kRate.
    struct Window
    {
        double atSeconds;
        double delaySeconds;
    };
    static constexpr int kRate = 4000;
    // `meeting` starts range.max before `microphone` and ends -range.min after it.
    static bool measureWindow(const std::vector<float>& microphone, const std::vector<float>& meeting,
                              double& delaySeconds, EchoDelayRange range = {});
    static EchoAlignment fit(std::vector<Window> windows);
};

} // namespace vorlen
