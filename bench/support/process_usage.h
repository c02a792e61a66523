#pragma once

namespace vorlen::bench {

// CPU time (user and system) this process has used so far, in seconds.
double processCpuSeconds();

// A memory field of /proc/self/status such as "VmRSS" or "VmHWM", in MB; 0 when it cannot be read.
double statusMegabytes(const char* field);
inline double residentMegabytes()
{
    return statusMegabytes("VmRSS");
}
inline double peakResidentMegabytes()
{
    return statusMegabytes("VmHWM");
}

// Starts counting the peak resident set afresh from now.
void resetPeakResident();

// Runs the event loop for `milliseconds`, as the app would between frames.
void pumpEvents(int milliseconds);

} // namespace vorlen::bench
