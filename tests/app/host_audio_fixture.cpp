/*
 * Hands the tests a messenger with the system-audio plugin attached and the path of a generated
 * tone file, each built on the first call and reused afterwards.
 */
#include "host_audio_fixture.h"

#include "audio_test_support.h"
#include "host/system_audio/system_audio_plugin.h"
#include "vorlen_channels/in_process_messenger.h"

#include <QTemporaryDir>

namespace vorlen::test {

BinaryMessenger& hostAudioMessenger()
{
    static auto* messenger = new InProcessMessenger;
    static auto* plugin = new SystemAudioPlugin(*messenger);
    (void)plugin;
    return *messenger;
}

QString recordingToneFile()
{
    static QTemporaryDir dir;
    static const QString path = makeToneFile(dir.path(), 48000, 2, 600, 0.5);
    return path;
}

} // namespace vorlen::test
