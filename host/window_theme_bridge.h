#pragma once

#include <QPointer>
#include <QString>
#include <memory>

class QWidget;

namespace vorlen {

class BinaryMessenger;
class MethodChannel;
class MethodResult;
struct MethodCall;

// The host's window-appearance service on "vorlen/window_theme":
//
//   "applyTheme" {"brightness": string} -> no value, after the window has taken the light look
//                ("light") or the dark look (anything else); no value at once, with no change,
//                when the arguments are not a map, "brightness" is not a string or the window
//                is gone
//   anything else                        -> not implemented
//
// The window to style is shared by every bridge and set by the host, never through the channel.
// It is held weakly: once it is destroyed, calls change nothing.
class WindowThemeBridge
{
public:
    static const QString kChannelName;

    // Registers the service on the messenger; calls are handled on the messenger's thread.
    explicit WindowThemeBridge(BinaryMessenger& messenger);
    // Unregisters the service.
    ~WindowThemeBridge();
    WindowThemeBridge(const WindowThemeBridge&) = delete;
    WindowThemeBridge& operator=(const WindowThemeBridge&) = delete;

    static QWidget* window();
    static void setWindow(QWidget* window);

    // Gives the window the background colour of the look and tells the desktop which variant of
    // its decorations to draw.
    static void apply(const QString& brightness, QWidget& window);

private:
    void handle(const MethodCall& call, const MethodResult& result);

    std::unique_ptr<MethodChannel> m_channel;
};

} // namespace vorlen
