/*
 * Runs a private sound server through a fixture script and points sound clients at it with
 * PULSE_SERVER. The constructor saves the old value, names a socket inside its temporary folder
 * and then starts the server; the destructor stops it and puts the value back. The pactl helpers
 * act on whichever server the variable names at the time.
 */
#include "own_sound_server.h"

#include "wav_test_support.h"

#include <QRegularExpression>
#include <QStringList>

namespace vorlen::test {

OwnSoundServer::OwnSoundServer(bool bare)
    : m_script(qEnvironmentVariableIsEmpty("VORLEN_SOUND_FIXTURE")
                   ? QStringLiteral(VORLEN_PULSE_FIXTURE)
                   : qEnvironmentVariable("VORLEN_SOUND_FIXTURE")),
      m_previous(qgetenv("PULSE_SERVER")), m_bare(bare)
{
    qputenv(
        "PULSE_SERVER",
        ("unix:" + m_dir.path() + (isPipeWire() ? "/runtime/pulse/native" : "/pulse/native")).toLocal8Bit());
    m_running = start();
}

OwnSoundServer::~OwnSoundServer()
{
    stop();
    qputenv("PULSE_SERVER", m_previous);
}

bool OwnSoundServer::isPipeWire() const
{
    return m_script.contains(QLatin1String("pipewire"));
}

bool OwnSoundServer::start()
{
    const QString mode = m_bare && !isPipeWire() ? QStringLiteral("start-bare") : QStringLiteral("start");
    return runProgram(m_script, {mode, m_dir.path()}) == 0;
}

bool OwnSoundServer::stop()
{
    return runProgram(m_script, {QStringLiteral("stop"), m_dir.path()}) == 0;
}

int pactl(const QStringList& arguments, QString* output)
{
    return runProgram(QStringLiteral("pactl"), arguments, output);
}

bool unloadModuleWith(const QString& argument)
{
    QString modules;
    if (pactl({QStringLiteral("list"), QStringLiteral("short"), QStringLiteral("modules")}, &modules) != 0)
        return false;
    for (const QString& line : modules.split(QLatin1Char('\n'))) {
        const QStringList fields = line.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
        // The fields are id, module name, then the arguments split at spaces. Whole words are
        // compared, so "source_name=virtmic" does not match "source_name=virtmic2".
        if (fields.size() >= 3 && fields.mid(2).contains(argument))
            return pactl({QStringLiteral("unload-module"), fields.first()}) == 0;
    }
    return false;
}

} // namespace vorlen::test
