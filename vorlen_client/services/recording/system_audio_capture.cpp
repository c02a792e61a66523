/*
 * Drives the host's system-audio capture over a method channel and turns the host's events into
 * handler calls. A successful start() marks the client active, numbers the capture and launches a
 * loop that asks for one event at a time. Loop and client share one Listeners block, which the
 * loop holds only weakly. The setters and start() go through listenIfWanted(), so a handler may be
 * set before or during a capture. stop(), sync() and recheck() send nothing while the client is
 * inactive.
 */
#include "vorlen_client/services/recording/system_audio_capture.h"

#include "vorlen_channels/method_channel.h"
#include "vorlen_channels/not_implemented_error.h"
#include "vorlen_channels/platform_error.h"
#include "vorlen_client/services/recording/system_audio_level.h"
#include "vorlen_client/services/recording/system_audio_notice.h"

#include <QCoro/QCoroTask>
#include <QVariantMap>
#include <algorithm>

namespace vorlen {

namespace {

// Built outside the coroutines: GCC 12 miscompiles braced temporaries inside co_await expressions.
QVariant startArguments(const QString& path)
{
    return QVariantMap{{QStringLiteral("path"), path}};
}

} // namespace

// The handlers live here rather than in the client, so the event loop needs no pointer to the
// client, and a handler replaced during a capture is used from the next event on.
struct SystemAudioCapture::Listeners
{
    std::function<void(const QString&)> onStreamFailed;
    std::function<void(const SystemAudioLevel&)> onLevel;
    std::function<void(const SystemAudioNotice&)> onNotice;
    int capture = 0;      // counts the captures started
    int listeningTo = -1; // the capture whose events are being fetched
};

namespace {

// Runs until the service answers with no value (the capture ended) or cannot answer.
QCoro::Task<void> listenForEvents(MethodChannel channel,
                                  std::weak_ptr<SystemAudioCapture::Listeners> listeners)
{
    const QString method = QString::fromLatin1("nextEvent");
    while (true) {
        QVariant event;
        try {
            event = co_await channel.invokeMethod(method);
        } catch (const PlatformError&) {
            // An error reply counts as an empty answer: the loop ends below without calling a
            // handler.
            event = QVariant();
        } catch (const NotImplementedError&) {
            event = QVariant(); // a host without events
        }
        // Held for the call: a handler may destroy the client.
        const auto current = listeners.lock();
        // The client was destroyed during the wait: the event is dropped.
        if (!current)
            co_return;
        // A null value, or one that cannot be turned into a map, gives an empty map and so ends
        // the loop. An event of an unknown kind is skipped and the next one fetched.
        const QVariantMap fields = event.toMap();
        if (fields.isEmpty())
            co_return;
        const QString kind = fields.value(QStringLiteral("event")).toString();
        if (kind == QLatin1String("streamFailed")) {
            if (current->onStreamFailed)
                current->onStreamFailed(fields.value(QStringLiteral("message")).toString());
        } else if (kind == QLatin1String("switched") || kind == QLatin1String("interrupted") ||
                   kind == QLatin1String("resumed")) {
            SystemAudioNotice notice;
            notice.kind = kind == QLatin1String("switched")      ? SystemAudioNotice::Kind::switched
                          : kind == QLatin1String("interrupted") ? SystemAudioNotice::Kind::interrupted
                                                                 : SystemAudioNotice::Kind::resumed;
            notice.output = fields.value(QStringLiteral("output")).toString();
            // A missing field reads as 0 and a negative one is raised to 0: -5 becomes 0, 250
            // stays 250.
            notice.gapMs = std::max<qint64>(0, fields.value(QStringLiteral("gapMs")).toLongLong());
            if (current->onNotice)
                current->onNotice(notice);
        } else if (kind == QLatin1String("level")) {
            SystemAudioLevel level;
            // Keeps the 0..1 range that SystemAudioLevel promises: 1.3 becomes 1.0.
            level.peak = std::clamp(fields.value(QStringLiteral("peak")).toDouble(), 0.0, 1.0);
            level.silentMs = std::max<qint64>(0, fields.value(QStringLiteral("silentMs")).toLongLong());
            if (current->onLevel)
                current->onLevel(level);
        }
    }
}

} // namespace

const QString SystemAudioCapture::kChannelName = QString::fromUtf8("vorlen/system_audio");

SystemAudioCapture::SystemAudioCapture(BinaryMessenger& messenger)
    : m_channel(std::make_unique<MethodChannel>(kChannelName, messenger)),
      m_listeners(std::make_shared<Listeners>())
{}

SystemAudioCapture::~SystemAudioCapture() = default;

void SystemAudioCapture::setStreamFailedHandler(std::function<void(const QString& message)> handler)
{
    m_listeners->onStreamFailed = std::move(handler);
    listenIfWanted();
}

void SystemAudioCapture::setLevelHandler(std::function<void(const SystemAudioLevel& level)> handler)
{
    m_listeners->onLevel = std::move(handler);
    listenIfWanted();
}

void SystemAudioCapture::setNoticeHandler(std::function<void(const SystemAudioNotice& notice)> handler)
{
    m_listeners->onNotice = std::move(handler);
    listenIfWanted();
}

void SystemAudioCapture::listenIfWanted()
{
    // Starts at most one loop per capture. After the first start() `capture` is 1 and
    // `listeningTo` still -1, so a loop starts and `listeningTo` becomes 1; a second handler set
    // now finds them equal and returns. The next start() makes `capture` 2 and lets a new loop
    // begin.
    if (!m_isActive || m_listeners->listeningTo == m_listeners->capture ||
        (!m_listeners->onStreamFailed && !m_listeners->onLevel && !m_listeners->onNotice))
        return;
    m_listeners->listeningTo = m_listeners->capture;
    // Not awaited: a QCoro task starts at once and runs on after its handle is dropped. That is
    // why `listeningTo` is set first.
    listenForEvents(*m_channel, m_listeners);
}

QCoro::Task<void> SystemAudioCapture::start(QString path)
{
    const QVariant arguments = startArguments(path);
    const QString method = QString::fromLatin1("start");
    // Throws on an error reply, so a failed start counts no capture and leaves isActive() as it
    // was.
    co_await m_channel->invokeMethod(method, arguments);
    m_isActive = true;
    ++m_listeners->capture;
    listenIfWanted();
}

QCoro::Task<std::optional<QString>> SystemAudioCapture::stop()
{
    if (!m_isActive)
        co_return std::nullopt;
    // Cleared first: a failed stop also leaves the client inactive.
    m_isActive = false;
    const QString method = QString::fromLatin1("stop");
    const QVariant reply = co_await m_channel->invokeMethod(method);
    if (reply.typeId() == QMetaType::QString && !reply.toString().isEmpty())
        co_return reply.toString();
    co_return std::nullopt;
}

QCoro::Task<void> SystemAudioCapture::sync()
{
    if (!m_isActive)
        co_return;
    const QString method = QString::fromLatin1("sync");
    co_await m_channel->invokeMethod(method);
}

QCoro::Task<void> SystemAudioCapture::recheck()
{
    if (!m_isActive)
        co_return;
    const QString method = QString::fromLatin1("recheck");
    co_await m_channel->invokeMethod(method);
}

QCoro::Task<void> SystemAudioCapture::dispose()
{
    // Only the path is dropped: an error from stop() still reaches the caller.
    if (m_isActive)
        co_await stop();
}

QCoro::Task<std::unique_ptr<SystemAudioCapture>> createSystemAudioCapture(BinaryMessenger& messenger)
{
    co_return std::make_unique<SystemAudioCapture>(messenger);
}

} // namespace vorlen
