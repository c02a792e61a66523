#pragma once

#include <QCoro/QCoroFwd>
#include <QString>
#include <QVariant>
#include <functional>

namespace vorlen {

class BinaryMessenger;
class MethodResult;
struct MethodCall;

// A named channel of method calls over a messenger, both ends using StandardMethodCodec.
//
// Callers: invokeMethod() completes on the messenger's thread with the success value, or throws
// PlatformError for an error reply, NotImplementedError when no handler exists or the handler
// does not know the method, and std::invalid_argument for arguments the codec cannot carry.
//
// Services: setMethodCallHandler() installs the handler; it gets each call with a MethodResult that
// it may complete later, from any thread. A handler that throws answers with the error
// ("error", what()); undecodable calls are answered with ("bad_message", ...).
//
// The channel object is a light handle: the messenger must outlive it, and several handles may
// name the same channel.
class MethodChannel
{
public:
    using MethodCallHandler = std::function<void(const MethodCall& call, const MethodResult& result)>;

    MethodChannel(QString name, BinaryMessenger& messenger);

    const QString& name() const { return m_name; }

    QCoro::Task<QVariant> invokeMethod(const QString& method, const QVariant& arguments = {}) const;
    // An empty handler unregisters the channel's service.
    void setMethodCallHandler(MethodCallHandler handler) const;

private:
    QString m_name;
    BinaryMessenger* m_messenger;
};

} // namespace vorlen
