#include "vorlen_client/services/window_theme/window_theme.h"

#include "vorlen_channels/method_channel.h"

#include <QVariantMap>
#include <exception>
#include <qcorotask.h>

namespace vorlen {

const QString WindowTheme::kChannelName = QStringLiteral("vorlen/window_theme");

QCoro::Task<void> WindowTheme::apply(BinaryMessenger& messenger, ThemeMode mode)
{
    const MethodChannel channel(kChannelName, messenger);
    const QVariantMap arguments{{QStringLiteral("brightness"), mode == ThemeMode::light
                                                                   ? QStringLiteral("light")
                                                                   : QStringLiteral("dark")}};
    try {
        co_await channel.invokeMethod(QStringLiteral("applyTheme"), arguments);
    } catch (const std::exception&) {
        // The window's look is cosmetic: a host that cannot set it must not disturb the app.
    }
}

} // namespace vorlen
