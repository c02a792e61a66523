/*
 * Polls the server for watched meetings and posts a desktop notification over D-Bus when one
 * reaches a final status in the background. A meeting moves from the watched map to the posted
 * map: watch adds it and starts the timer, poll asks for its status, finish removes it and posts,
 * and the service's reply gives the id under which it is remembered. The service's signals then
 * look that id up to open the review or to forget it. The timer runs only while something is
 * watched.
 */
#include "vorlen_client/services/desktop/processing_notifier.h"

#include "vorlen_api_client/vorlen_api_client.h"
#include "vorlen_client/framework/owned_task.h"
#include "vorlen_client/l10n/vorlen_l10n.h"
#include "vorlen_client/providers/api_client_provider.h"
#include "vorlen_models/meeting_bundle.h"

#include <QApplication>
#include <QCoroTask>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusPendingCallWatcher>
#include <QMainWindow>
#include <QPointer>
#include <QTimer>
#include <map>

namespace vorlen {

namespace {

const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
const QString kInterface = QStringLiteral("org.freedesktop.Notifications");
const QString kAppId = QStringLiteral("se.vorlen.Vorlen");
const QString kDefaultAction = QStringLiteral("default");
const QString kOpenAction = QStringLiteral("open");

} // namespace

struct ProcessingNotifier::Private
{
    Private(ProviderContainer& container, const QDBusConnection& bus) : container(container), bus(bus) {}

    ProviderContainer& container;
    QDBusConnection bus;
    QTimer timer;
    std::map<QString, QString> watched; // meeting id → title given by the caller
    // Filled when the service's reply brings the id; an entry goes when its notification is chosen
    // or closed.
    std::map<uint, QString> posted;     // notification id → meeting id
    std::function<void(const QString&)> open;
    // Turns null by itself when the window is destroyed, and raiseWindow then searches for
    // another.
    QPointer<QWidget> window;
    bool polling = false;
};

ProcessingNotifier::ProcessingNotifier(ProviderContainer& container)
    : ProcessingNotifier(container, QDBusConnection::sessionBus())
{}

ProcessingNotifier::ProcessingNotifier(ProviderContainer& container, const QDBusConnection& bus)
    : d(std::make_unique<Private>(container, bus))
{
    d->timer.setInterval(kPollIntervalMs);
    connect(&d->timer, &QTimer::timeout, this, &ProcessingNotifier::poll);
    // The slots are found by their signature text, so renaming them or changing their parameter
    // types must be repeated here and in the destructor.
    d->bus.connect(kService, kPath, kInterface, QStringLiteral("ActionInvoked"), this,
                   SLOT(onActionInvoked(uint, QString)));
    d->bus.connect(kService, kPath, kInterface, QStringLiteral("NotificationClosed"), this,
                   SLOT(onNotificationClosed(uint, uint)));
}

ProcessingNotifier::~ProcessingNotifier()
{
    d->bus.disconnect(kService, kPath, kInterface, QStringLiteral("ActionInvoked"), this,
                      SLOT(onActionInvoked(uint, QString)));
    d->bus.disconnect(kService, kPath, kInterface, QStringLiteral("NotificationClosed"), this,
                      SLOT(onNotificationClosed(uint, uint)));
}

void ProcessingNotifier::watch(const QString& meetingId, const QString& title)
{
    if (meetingId.isEmpty())
        return;
    d->watched[meetingId] = title;
    // The first request goes out one interval after this, not at once. A running timer is left
    // alone, since restarting it would put off the round for meetings already watched.
    if (!d->timer.isActive())
        d->timer.start();
}

bool ProcessingNotifier::isWatching(const QString& meetingId) const
{
    return d->watched.contains(meetingId);
}

void ProcessingNotifier::setOpenHandler(std::function<void(const QString& location)> open)
{
    d->open = std::move(open);
}

void ProcessingNotifier::setWindow(QWidget* window)
{
    d->window = window;
}

void ProcessingNotifier::setPollInterval(int milliseconds)
{
    d->timer.setInterval(milliseconds);
}

void ProcessingNotifier::poll()
{
    // One round at a time: a slow server must not pile up requests.
    if (d->polling)
        return;
    d->polling = true;
    // The ids are copied because finish erases from the map during the round, and watch may add to
    // it while a request is awaited. A meeting added meanwhile is asked for in the next round.
    QList<QString> ids;
    for (const auto& entry : d->watched)
        ids.append(entry.first);
    // Every request of the round ends, answered, failed or timed out by the client, so the round
    // ends too; whatever way it ends, the next round may start.
    runOwned(
        this,
        [](ProcessingNotifier* self, QList<QString> ids) -> QCoro::Task<void> {
            // The notifier and the ids come in as parameters, not captures: parameters live in the
            // coroutine's frame, while the lambda object is gone once the call returns.
            for (const QString& id : ids) {
                try {
                    const MeetingBundle bundle =
                        co_await whileAlive(self, apiClient(self->d->container).getMeeting(id));
                    const MeetingStatus status = bundle.meeting.status;
                    // With another status the meeting stays watched and is asked for again.
                    if (status == MeetingStatus::ready || status == MeetingStatus::error)
                        self->finish(id, status == MeetingStatus::ready, bundle.meeting.displayName);
                } catch (const OwnerGone&) {
                    // Must get past the catch-all below, or the loop would go on using self after
                    // the notifier is gone.
                    throw;
                } catch (...) {
                    // The server may be away for a moment: asked again at the next round.
                }
            }
            self->d->polling = false;
        }(this, ids),
        [this](std::exception_ptr) { d->polling = false; });
}

// The meeting is dropped before the foreground check, so one that finishes while the app is in
// front is not announced later.
void ProcessingNotifier::finish(const QString& meetingId, bool ready, const QString& serverName)
{
    const auto found = d->watched.find(meetingId);
    if (found == d->watched.end())
        return;
    // Taken before the erase, which invalidates the iterator.
    const QString title = found->second.isEmpty() ? serverName : found->second;
    d->watched.erase(found);
    if (d->watched.empty())
        d->timer.stop();
    if (isInForeground())
        return;

    const QString openText = l10n().notifyOpenMeeting();
    QVariantMap hints;
    hints.insert(QStringLiteral("desktop-entry"), kAppId);
    hints.insert(QStringLiteral("category"),
                 ready ? QStringLiteral("transfer.complete") : QStringLiteral("transfer.error"));
    QDBusMessage notify =
        QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("Notify"));
    // Order and D-Bus types must fit the Notify method, hence the explicit uint and int. Zero
    // replaces no earlier notification, the actions are pairs of key and label, and -1 leaves the
    // expiry to the service.
    notify << kAppId << uint(0) << kAppId
           << (ready ? l10n().notifyMeetingReady(title) : l10n().notifyMeetingFailed(title)) << QString()
           << QStringList{kDefaultAction, openText, kOpenAction, openText} << hints << int(-1);
    QDBusPendingCall pending = d->bus.asyncCall(notify);
    auto* watcher = new QDBusPendingCallWatcher(pending, this);
    // The watcher is a child of the notifier, so a reply that comes after the notifier's
    // destruction runs nothing.
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, watcher, meetingId] {
        watcher->deleteLater();
        const QDBusMessage reply = watcher->reply();
        // No notification service: the library shows the new status when the user comes back.
        if (reply.type() == QDBusMessage::ReplyMessage && reply.arguments().size() == 1)
            d->posted[reply.arguments().constFirst().toUInt()] = meetingId;
    });
}

void ProcessingNotifier::onActionInvoked(uint notificationId, const QString& actionKey)
{
    // The signal can also concern another program's notification; an id that is not in the map is
    // ignored.
    const auto found = d->posted.find(notificationId);
    if (found == d->posted.end() || (actionKey != kDefaultAction && actionKey != kOpenAction))
        return;
    // Copied because the erase destroys the stored string.
    const QString meetingId = found->second;
    d->posted.erase(found);
    if (d->open)
        d->open(QStringLiteral("/review/") + meetingId);
    raiseWindow();
}

void ProcessingNotifier::onNotificationClosed(uint notificationId, uint)
{
    // Erasing an unknown id does nothing, so a close that follows a chosen action does no harm.
    d->posted.erase(notificationId);
}

bool ProcessingNotifier::isInForeground() const
{
    const QWidget* active = QApplication::activeWindow();
    // The active window is null when none of this application's windows has the focus.
    return QGuiApplication::applicationState() == Qt::ApplicationActive && active && !active->isMinimized();
}

void ProcessingNotifier::raiseWindow()
{
    QWidget* window = d->window;
    if (!window) {
        for (QWidget* topLevel : QApplication::topLevelWidgets()) {
            if (qobject_cast<QMainWindow*>(topLevel)) {
                window = topLevel;
                break;
            }
        }
    }
    if (!window)
        return;
    // Clears only the minimised flag, so a maximised window comes back maximised.
    window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
    window->show();
    window->raise();
    window->activateWindow();
}

} // namespace vorlen
