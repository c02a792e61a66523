#pragma once

#include "vorlen_client/framework/provider_container.h"
#include "vorlen_client/framework/provider_node.h"

#include <QString>
#include <functional>
#include <memory>

class QDBusConnection;
class QWidget;

namespace vorlen {

// Tells the user, through the desktop's notifications (org.freedesktop.Notifications), that a
// meeting this run handed to processing is ready or has failed, when that happens while the app
// is in the background (no active window, or the window minimised). In the foreground the
// library shows it already, and no notification comes.
//
// Watched meetings are polled through the API client every kPollIntervalMs, only while one is
// watched. Choosing the notification (its default action, or "Open meeting") opens the meeting's
// review through the open handler and raises the window.
class ProcessingNotifier : public ProviderNode
{
    Q_OBJECT
public:
    static constexpr int kPollIntervalMs = 4000;

    // Posts on the session bus.
    explicit ProcessingNotifier(ProviderContainer& container);
    // Posts on the given bus (tests use a private one).
    ProcessingNotifier(ProviderContainer& container, const QDBusConnection& bus);
    ~ProcessingNotifier() override;

    // Meeting `meetingId` was handed to processing by this run. `title` names it in the
    // notification; when empty, the meeting's name on the server does. Watching a watched
    // meeting again only updates its title.
    void watch(const QString& meetingId, const QString& title = {});
    bool isWatching(const QString& meetingId) const;

    // Called with the location "/review/<id>" when the user chooses a notification (the root
    // hands its router's push here). Without one, choosing only raises the window.
    void setOpenHandler(std::function<void(const QString& location)> open);
    // The window to raise; by default the application's main window.
    void setWindow(QWidget* window);
    // How often watched meetings are asked for (kPollIntervalMs unless changed).
    void setPollInterval(int milliseconds);

private slots:
    void onActionInvoked(uint notificationId, const QString& actionKey);
    void onNotificationClosed(uint notificationId, uint reason);

private:
    struct Private;

    void poll();
    void finish(const QString& meetingId, bool ready, const QString& serverName);
    bool isInForeground() const;
    void raiseWindow();

    std::unique_ptr<Private> d;
};

inline const ProviderDefinition<ProcessingNotifier> processingNotifierProvider{
    [](ProviderContainer& container) { return std::make_unique<ProcessingNotifier>(container); }};

} // namespace vorlen
