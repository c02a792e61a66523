#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

namespace vorlen::test {

// A sound server of the test's own with the fixture's devices, for tests that change the server
// (remove devices, restart it): the fixture script in VORLEN_SOUND_FIXTURE (PipeWire's) or else the
// PulseAudio one. Named in PULSE_SERVER while it lives.
class OwnSoundServer
{
public:
    // `bare`: a PulseAudio daemon without devices (PipeWire's fixture has no such mode).
    explicit OwnSoundServer(bool bare = false);
    ~OwnSoundServer();
    OwnSoundServer(const OwnSoundServer&) = delete;
    OwnSoundServer& operator=(const OwnSoundServer&) = delete;

    bool isRunning() const { return m_running; }
    bool isPipeWire() const;
    bool start();
    bool stop();

private:
    QTemporaryDir m_dir;
    QString m_script;
    QByteArray m_previous;
    bool m_bare;
    bool m_running = false;
};

// Runs pactl on the server in PULSE_SERVER; its exit code.
int pactl(const QStringList& arguments, QString* output = nullptr);
// Unloads the module whose arguments contain `argument` (as "source_name=virtmic2"); false when
// there is none or pactl failed.
bool unloadModuleWith(const QString& argument);

} // namespace vorlen::test
