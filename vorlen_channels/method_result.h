#pragma once

#include "vorlen_channels/binary_messenger.h"

#include <QString>
#include <QVariant>
#include <memory>

namespace vorlen {

// The answer slot a service gets with each method call. Copies share one slot; it may be completed
// from any thread, and only the first completion counts. A slot that is dropped without an answer
// replies with the error ("no_reply", ...) so that the caller never waits forever.
class MethodResult
{
public:
    explicit MethodResult(BinaryMessenger::Reply reply);

    void success(const QVariant& value = {}) const;
    void error(const QString& code, const QString& message, const QVariant& details = {}) const;
    void notImplemented() const;

private:
    class Slot;
    std::shared_ptr<Slot> m_slot;
};

} // namespace vorlen
