#include "host/window_theme_bridge.h"

#include "host/window_appearance.h"
#include "vorlen_channels/method_call.h"
#include "vorlen_channels/method_channel.h"
#include "vorlen_channels/method_result.h"

#include <QColor>
#include <QCoreApplication>
#include <QPalette>
#include <QVariantMap>
#include <QWidget>

namespace vorlen {

namespace {

QPointer<QWidget>& sharedWindow()
{
    static QPointer<QWidget> window;
    return window;
}

} // namespace

const QString WindowThemeBridge::kChannelName = QStringLiteral("vorlen/window_theme");

WindowThemeBridge::WindowThemeBridge(BinaryMessenger& messenger)
    : m_channel(std::make_unique<MethodChannel>(kChannelName, messenger))
{
    m_channel->setMethodCallHandler(
        [this](const MethodCall& call, const MethodResult& result) { handle(call, result); });
}

WindowThemeBridge::~WindowThemeBridge()
{
    m_channel->setMethodCallHandler({});
}

QWidget* WindowThemeBridge::window()
{
    return sharedWindow().data();
}

void WindowThemeBridge::setWindow(QWidget* window)
{
    sharedWindow() = window;
}

void WindowThemeBridge::apply(const QString& brightness, QWidget& window)
{
    const bool light = brightness == QLatin1String("light");
    // On Linux the window manager draws the title bar, so there is no title bar of our own to
    // hide or make transparent: the desktop is only told which variant to draw.
    const QColor background = light ? QColor::fromRgbF(0.98f, 0.984f, 0.988f, 1.0f)
                                    : QColor::fromRgbF(0.086f, 0.094f, 0.114f, 1.0f);
    QPalette palette = window.palette();
    palette.setColor(QPalette::Window, background);
    window.setPalette(palette);
    window.setAutoFillBackground(true);
    WindowAppearance::forCurrentPlatform().setDarkVariant(window, !light);
}

void WindowThemeBridge::handle(const MethodCall& call, const MethodResult& result)
{
    if (call.method != QLatin1String("applyTheme")) {
        result.notImplemented();
        return;
    }
    const QVariant brightness = call.arguments.typeId() == QMetaType::QVariantMap
                                    ? call.arguments.toMap().value(QStringLiteral("brightness"))
                                    : QVariant();
    QPointer<QWidget> target = sharedWindow();
    if (brightness.typeId() != QMetaType::QString || !target) {
        result.success();
        return;
    }
    // Styled on a later turn of the event loop, like any other change to the window; the reply
    // follows the styling. A window destroyed in between is left alone.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [target, value = brightness.toString(), result] {
            if (target)
                apply(value, *target);
            result.success();
        },
        Qt::QueuedConnection);
}

} // namespace vorlen
