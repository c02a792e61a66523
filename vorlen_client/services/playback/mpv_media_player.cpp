#include "vorlen_client/services/playback/mpv_media_player.h"

#include "vorlen_client/framework/owned_task.h"
#include "vorlen_client/services/playback/mpv_library.h"
#include "vorlen_client/services/playback/mpv_video_output.h"
#include "vorlen_client/utils/state_error.h"

#include <QDir>
#include <QMetaObject>
#include <QPointer>
#include <cmath>
#include <utility>

namespace vorlen {

// One waiting open(). finishOpen() sets the error before it opens the gate, so the resumed
// coroutine can read the optional without testing it.
struct PendingOpen
{
    SignalGate gate;
    std::optional<QString> error; // set when finished: empty on success
};

namespace {

// Handed to observeProperty() and returned as reply_userdata, which is how drainEvents() tells the
// properties apart.
enum Observed : uint64_t { timePos = 1, durationProperty = 2, pauseProperty = 3 };

QString& audioOutputSetting()
{
    static QString output;
    return output;
}

// The cast truncates, so 12.3456 s gives 12345 ms; NaN, infinity, zero and negative values give 0.
qint64 toMs(double seconds)
{
    return std::isfinite(seconds) && seconds > 0 ? qint64(seconds * 1000.0) : 0;
}

} // namespace

void MpvMediaPlayer::setAudioOutput(const QString& output)
{
    // Read only in the constructor, so running players keep the output they have.
    audioOutputSetting() = output;
}

MpvMediaPlayer::MpvMediaPlayer(Output output, QObject* parent) : MediaPlayer(parent)
{
    const MpvLibrary& mpv = MpvLibrary::instance();
    m_handle = mpv.create();
    if (!m_handle)
        throw StateError(QStringLiteral("The media player could not be started"));
    const auto option = [&](const char* name, const char* value) {
        mpv.setOptionString(m_handle, name, value);
    };
    // A downloaded file is data from the server: it may only be played. Nothing in it, or next to
    // it, may make the player run scripts, reach the network, open other files (playlists,
    // references, external tracks) or hand the address to youtube-dl. These must hold, or the
    // player does not start.
    static constexpr std::pair<const char*, const char*> kFilesOnly[] = {
        {"ytdl", "no"},
        {"load-scripts", "no"},
        {"osc", "no"},
        {"load-stats-overlay", "no"},
        {"load-osd-console", "no"},
        {"load-auto-profiles", "no"},
        {"input-ipc-server", ""},
        {"access-references", "no"},
        {"load-unsafe-playlists", "no"},
        {"ordered-chapters", "no"},
        {"demuxer-lavf-o", "protocol_whitelist=file"},
        {"sub-auto", "no"},
        {"audio-file-auto", "no"},
        {"cover-art-auto", "no"},
    };
    for (const auto& [name, value] : kFilesOnly) {
        if (mpv.setOptionString(m_handle, name, value) < 0) {
            mpv.terminateDestroy(m_handle);
            m_handle = nullptr;
            throw StateError(QStringLiteral("The media player could not be started"));
        }
    }
    option("config", "no");
    option("terminal", "no");
    option("input-default-bindings", "no");
    option("idle", "yes");
    option("pause", "yes");
    // At the end the player stays on the last position, paused, so it can be sought again.
    option("keep-open", "yes");
    option("audio-fallback-to-null", "yes");
    option("hwdec", "no");
    if (output == Output::audioOnly) {
        option("vid", "no");
        option("vo", "null");
    } else {
        option("vo", "libmpv");
    }
    const QByteArray audioOutput = audioOutputSetting().toUtf8();
    if (!audioOutput.isEmpty())
        option("ao", audioOutput.constData());
    if (mpv.initialize(m_handle) < 0) {
        mpv.terminateDestroy(m_handle);
        m_handle = nullptr;
        throw StateError(QStringLiteral("The media player could not be started"));
    }
    if (output == Output::audioAndVideo) {
        // vo=libmpv draws nothing until a render context exists, so it comes before any file.
        try {
            m_videoOutput = new MpvVideoOutput(m_handle, this);
        } catch (...) {
            mpv.terminateDestroy(m_handle);
            m_handle = nullptr;
            throw;
        }
    }
    mpv.observeProperty(m_handle, timePos, "time-pos", MPV_FORMAT_DOUBLE);
    mpv.observeProperty(m_handle, durationProperty, "duration", MPV_FORMAT_DOUBLE);
    mpv.observeProperty(m_handle, pauseProperty, "pause", MPV_FORMAT_FLAG);
    mpv.setWakeupCallback(
        m_handle,
        [](void* self) {
            // On one of mpv's threads: only hand over.
            QMetaObject::invokeMethod(static_cast<MpvMediaPlayer*>(self), &MpvMediaPlayer::drainEvents,
                                      Qt::QueuedConnection);
        },
        this);
}

MpvMediaPlayer::~MpvMediaPlayer()
{
    dispose();
}

void MpvMediaPlayer::dispose()
{
    // Already closed, as when the destructor follows an explicit dispose().
    if (!m_handle)
        return;
    const MpvLibrary& mpv = MpvLibrary::instance();
    // Synchronised with the core: no wake-up runs after this returns.
    mpv.setWakeupCallback(m_handle, nullptr, nullptr);
    // The renderer must go before the core it draws from.
    if (m_videoOutput)
        m_videoOutput->release();
    mpv.terminateDestroy(m_handle);
    m_handle = nullptr;
    // No more events will arrive, so a waiting open() is resumed here or it would wait for ever.
    finishOpen(QStringLiteral("The media player was closed"));
}

void MpvMediaPlayer::finishOpen(const QString& error)
{
    // Taken out of the member first: a second call finds nothing to finish, and the local pointer
    // keeps the gate alive while it opens.
    std::shared_ptr<PendingOpen> pending = std::move(m_pendingOpen);
    if (!pending)
        return;
    pending->error = error;
    pending->gate.open();
}

QCoro::Task<void> MpvMediaPlayer::open(QString path)
{
    if (!m_handle)
        throw StateError(QStringLiteral("The media player was closed"));
    // The player takes "scheme://..." and a few bare prefixes as addresses; a whole path names
    // a file and nothing else.
    if (!QDir::isAbsolutePath(path))
        throw StateError(QStringLiteral("Only a local file can be played"));
    const QByteArray file = path.toUtf8();
    const char* command[] = {"loadfile", file.constData(), "replace", nullptr};
    finishOpen(QStringLiteral("Another file was opened"));
    auto pending = std::make_shared<PendingOpen>();
    m_pendingOpen = pending;
    const int status = MpvLibrary::instance().commandAsync(m_handle, 0, command);
    if (status < 0) {
        m_pendingOpen.reset();
        throw StateError(QString::fromUtf8(MpvLibrary::instance().errorString(status)));
    }
    // The answer comes through the event loop, never before this waits. Closing the player (also
    // by destroying it) answers first, with its failure.
    co_await whileAlive(this, gateOpened(pending->gate));
    if (!pending->error->isEmpty())
        throw StateError(*pending->error);
    if (m_handle) {
        double seconds = 0;
        if (MpvLibrary::instance().getProperty(m_handle, "duration", MPV_FORMAT_DOUBLE, &seconds) >= 0)
            report(m_duration, toMs(seconds), &MediaPlayer::durationChanged);
    }
}

// One wake-up may stand for several events, so the queue is read until it is empty; the zero
// timeout keeps waitEvent() from blocking. Listeners may delete or dispose the player, hence the
// test before each round.
void MpvMediaPlayer::drainEvents()
{
    const MpvLibrary& mpv = MpvLibrary::instance();
    // Not a wait: a handler of the signals emitted below may delete this player.
    QPointer<MpvMediaPlayer> self(this);
    while (self && m_handle) {
        mpv_event* event = mpv.waitEvent(m_handle, 0);
        if (event->event_id == MPV_EVENT_NONE)
            break;
        switch (event->event_id) {
        case MPV_EVENT_FILE_LOADED:
            finishOpen(QString());
            break;
        case MPV_EVENT_END_FILE: {
            const auto* end = static_cast<const mpv_event_end_file*>(event->data);
            // Other reasons are passed over: replacing a file also ends the old one, and that must
            // not fail the open() waiting for the new one.
            if (end->reason == MPV_END_FILE_REASON_ERROR)
                finishOpen(QString::fromUtf8(mpv.errorString(end->error)));
            break;
        }
        case MPV_EVENT_PLAYBACK_RESTART:
            emit playbackRestarted();
            break;
        case MPV_EVENT_PROPERTY_CHANGE: {
            const auto* property = static_cast<const mpv_event_property*>(event->data);
            if (event->reply_userdata == pauseProperty) {
                if (property->format == MPV_FORMAT_FLAG) {
                    // mpv's flag says paused, so 0 means playing. The first report of a new player
                    // is 1, which matches m_playing and emits nothing.
                    const bool playing = *static_cast<const int*>(property->data) == 0;
                    if (playing != m_playing) {
                        m_playing = playing;
                        emit playingChanged(playing);
                    }
                }
                break;
            }
            if (property->format != MPV_FORMAT_DOUBLE)
                break; // unavailable: no file, or not known yet
            const qint64 ms = toMs(*static_cast<const double*>(property->data));
            if (event->reply_userdata == timePos)
                report(m_position, ms, &MediaPlayer::positionChanged);
            else if (event->reply_userdata == durationProperty)
                report(m_duration, ms, &MediaPlayer::durationChanged);
            break;
        }
        default:
            break;
        }
    }
}

// Stores before emitting, so listeners already read the new value. Equal values are dropped:
// 1.2301 s and 1.2308 s both give 1230 and one signal. The held values start at -1, so even a
// first 0 is reported.
void MpvMediaPlayer::report(qint64& held, qint64 value, void (MediaPlayer::*signal)(qint64))
{
    if (held == value)
        return;
    held = value;
    emit(this->*signal)(value);
}

void MpvMediaPlayer::setPause(bool pause)
{
    if (!m_handle)
        return;
    // m_playing is left alone; it follows when the core reports the change. mpv copies the flag,
    // so a local will do.
    int flag = pause ? 1 : 0;
    MpvLibrary::instance().setPropertyAsync(m_handle, 0, "pause", MPV_FORMAT_FLAG, &flag);
}

void MpvMediaPlayer::play()
{
    setPause(false);
}

void MpvMediaPlayer::pause()
{
    setPause(true);
}

void MpvMediaPlayer::seek(qint64 positionMs)
{
    if (!m_handle)
        return;
    // 12345 ms becomes "12.345", with a point whatever the locale. "exact" goes to that time and
    // not to a nearby keyframe.
    const QByteArray seconds = QByteArray::number(double(positionMs) / 1000.0, 'f', 3);
    const char* command[] = {"seek", seconds.constData(), "absolute+exact", nullptr};
    MpvLibrary::instance().commandAsync(m_handle, 0, command);
}

void MpvMediaPlayer::setVolume(int volume)
{
    if (!m_handle)
        return;
    // 150 becomes 100 and -5 becomes 0.
    double value = std::clamp(volume, 0, 100);
    MpvLibrary::instance().setPropertyAsync(m_handle, 0, "volume", MPV_FORMAT_DOUBLE, &value);
}

qint64 MpvMediaPlayer::position() const
{
    if (!m_handle)
        return 0;
    // The core is asked for the current time; if it has none, the last observed position serves,
    // or 0 when nothing was observed.
    double seconds = 0;
    if (MpvLibrary::instance().getProperty(m_handle, "time-pos", MPV_FORMAT_DOUBLE, &seconds) < 0)
        return std::max<qint64>(m_position, 0);
    return toMs(seconds);
}

qint64 MpvMediaPlayer::duration() const
{
    // The initial -1, meaning not known yet, is shown as 0.
    return std::max<qint64>(m_duration, 0);
}

bool MpvMediaPlayer::isPlaying() const
{
    return m_playing;
}

VideoOutput* MpvMediaPlayer::videoOutput() const
{
    // Null for an audio-only player. After dispose() the object is still there, but without a
    // picture.
    return m_videoOutput;
}

} // namespace vorlen
