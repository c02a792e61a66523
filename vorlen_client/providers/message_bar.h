#pragma once

#include "vorlen_client/framework/failure_text.h"
#include "vorlen_client/framework/provider_container.h"
#include "vorlen_client/framework/provider_node.h"

#include <QString>
#include <memory>

namespace vorlen {

// Screens ask for the app's 4-second message bar here; the root shows it. Every call shows the
// text again, also when it repeats the last one.
class MessageBar : public ProviderNode
{
public:
    void show(const QString& text)
    {
        m_text = text;
        emit changed();
    }
    const QString& text() const { return m_text; }

private:
    QString m_text;
};

inline const ProviderDefinition<MessageBar> messageBarProvider{
    [](ProviderContainer&) { return std::make_unique<MessageBar>(); }};

// The failure route of flows whose failures the message bar shows.
inline FailureHandler showInMessageBar(ProviderContainer& container)
{
    return [&container](const std::exception_ptr& failure) {
        container.read(messageBarProvider).show(failureText(failure));
    };
}

} // namespace vorlen
