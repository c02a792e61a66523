#pragma once

#include <QString>
#include <chrono>
#include <functional>
#include <memory>

namespace vorlen::test {

class ChildProgram;

// A sine tone file made by sox in `folder` (16-bit, `volume` of full scale).
QString makeToneFile(const QString& folder, int sampleRate, int channels, double seconds, double volume);

// Plays a file into a PulseAudio sink until destroyed.
class SinkPlayer
{
public:
    SinkPlayer(const QString& file, const QString& sink);
    ~SinkPlayer();

private:
    std::unique_ptr<ChildProgram> m_player;
};

// Runs the event loop until `condition` holds or `limit` passes; returns the condition's last value.
bool waitFor(const std::function<bool()>& condition, std::chrono::milliseconds limit);
// Runs the event loop for `span`.
void pumpEvents(std::chrono::milliseconds span);

} // namespace vorlen::test
