#include "vorlen_client/services/recording/system_audio_capture.h"

#include "vorlen_channels/method_channel.h"
#include "vorlen_channels/not_implemented_error.h"
#include "vorlen_channels/platform_error.h"

#include <QCoro/QCoroTask>
#include <QVariantMap>

namespace vorlen {

namespace {

// Built outside the coroutines: GCC 12 miscompiles braced temporaries inside co_await expressions.
QVariant startArguments(const QString& path)
{
    return QVariantMap{{QStringLiteral("path"), path}};
}

} // namespace

namespace {

// Runs until the service answers with no value (the capture ended) or cannot answer.
QCoro::Task<void> listenForEvents(MethodChannel channel,
                                  std::weak_ptr<std::function<void(const QString&)>> onStreamFailed)
{
    const QString method = QString::fromLatin1("nextEvent");
    while (true) {
        QVariant event;
        try {
            event = co_await channel.invokeMethod(method);
        } catch (const PlatformError&) {
            co_return;
        } catch (const NotImplementedError&) {
            co_return; // a host without events
        }
        const QVariantMap fields = event.toMap();
        const auto handler = onStreamFailed.lock();
        if (fields.isEmpty() || !handler)
            co_return;
        if (fields.value(QStringLiteral("event")).toString() == QLatin1String("streamFailed"))
            (*handler)(fields.value(QStringLiteral("message")).toString());
    }
}

} // namespace

const QString SystemAudioCapture::kChannelName = QString::fromUtf8("vorlen/system_audio");

SystemAudioCapture::SystemAudioCapture(BinaryMessenger& messenger)
    : m_channel(std::make_unique<MethodChannel>(kChannelName, messenger))
{}

SystemAudioCapture::~SystemAudioCapture() = default;

void SystemAudioCapture::setStreamFailedHandler(std::function<void(const QString& message)> handler)
{
    m_onStreamFailed =
        handler ? std::make_shared<std::function<void(const QString&)>>(std::move(handler)) : nullptr;
}

QCoro::Task<void> SystemAudioCapture::start(QString path)
{
    const QVariant arguments = startArguments(path);
    const QString method = QString::fromLatin1("start");
    co_await m_channel->invokeMethod(method, arguments);
    m_isActive = true;
    if (m_onStreamFailed)
        listenForEvents(*m_channel, m_onStreamFailed);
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

QCoro::Task<void> SystemAudioCapture::dispose()
{
    if (m_isActive)
        co_await stop();
}

QCoro::Task<std::unique_ptr<SystemAudioCapture>> createSystemAudioCapture(BinaryMessenger& messenger)
{
    co_return std::make_unique<SystemAudioCapture>(messenger);
}

} // namespace vorlen
