/*
 * Shows the recording's state as a system tray icon and lets its menu drive RecordingControl.
 * Commands go from the menu actions to the control, and report() turns a failed result into a
 * notification. State comes back through sync(), which reads the control afresh whenever the
 * activity or the sign-in token changes; retranslate() sets the fixed texts and ends in sync()
 * too. Quitting runs as a coroutine that may ask first, waits for the take to settle and then
 * calls m_quitHandler. The icon stays hidden until showWhereAvailable() succeeds.
 */
#include "vorlen_client/services/tray/recording_tray.h"

#include "vorlen_client/framework/owned_task.h"
#include "vorlen_client/framework/provider_container.h"
#include "vorlen_client/framework/signal_gate.h"
#include "vorlen_client/framework/state_provider.h"
#include "vorlen_client/l10n/vorlen_l10n.h"
#include "vorlen_client/providers/auth_providers.h"
#include "vorlen_client/screens/record/leave_recording_dialog.h"
#include "vorlen_client/screens/record/record_screen_state.h"
#include "vorlen_client/services/recording_control/recording_control.h"
#include "vorlen_client/widgets/dialog_finished.h"

#include <QAction>
#include <QApplication>
#include <QCoroTask>
#include <QEvent>
#include <QIcon>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QSystemTrayIcon>
#include <QWidget>

namespace vorlen {

namespace {

// Red while recording and amber while paused, as the recording screen's own marks; the idle icon
// stays quiet in the panel.
QIcon iconFor(RecordingActivity activity)
{
    QIcon icon;
    // Each size is drawn on its own instead of being scaled from one pixmap, so edges stay sharp.
    // All measures are fractions of `size`.
    for (const int size : {16, 22, 24, 32, 48, 64}) {
        QPixmap pixmap(size, size);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        // A margin of 6% on each side: 0.06 + 0.88 + 0.06 = 1.
        const QRectF frame(size * 0.06, size * 0.06, size * 0.88, size * 0.88);
        switch (activity) {
        case RecordingActivity::Idle: {
            painter.setPen(QPen(QColor(0x9a, 0xa3, 0xb5), size * 0.1));
            painter.setBrush(Qt::NoBrush);
            // A pen is centred on the outline, so the ring is pulled in by half the pen width to
            // keep the stroke inside the frame. At size 32 the pen is 3.2 wide and the inset 1.6.
            painter.drawEllipse(frame.adjusted(size * 0.05, size * 0.05, -size * 0.05, -size * 0.05));
            painter.setPen(Qt::NoPen);
            painter.setBrush(QColor(0x9a, 0xa3, 0xb5));
            const qreal dot = size * 0.34;
            painter.drawEllipse(QRectF((size - dot) / 2, (size - dot) / 2, dot, dot));
            break;
        }
        case RecordingActivity::Recording: {
            painter.setPen(Qt::NoPen);
            painter.setBrush(QColor(0xe5, 0x39, 0x35));
            painter.drawEllipse(frame);
            painter.setBrush(Qt::white);
            const qreal dot = size * 0.36;
            painter.drawEllipse(QRectF((size - dot) / 2, (size - dot) / 2, dot, dot));
            break;
        }
        case RecordingActivity::Paused: {
            painter.setPen(Qt::NoPen);
            painter.setBrush(QColor(0xf5, 0xa6, 0x23));
            painter.drawEllipse(frame);
            painter.setBrush(Qt::white);
            const qreal barWidth = size * 0.12;
            const qreal barHeight = size * 0.4;
            const qreal top = (size - barHeight) / 2;
            // The gap between the bars is as wide as one bar, and the pair is centred. At size 48
            // a bar is 5.76 wide: the left one spans 15.36 to 21.12, the right one 26.88 to 32.64,
            // leaving 15.36 on both sides.
            painter.drawRect(QRectF(size * 0.5 - barWidth * 1.5, top, barWidth, barHeight));
            painter.drawRect(QRectF(size * 0.5 + barWidth * 0.5, top, barWidth, barHeight));
            break;
        }
        }
        // The painter must let go of the pixmap before the icon takes it.
        painter.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

// Until `take` neither records nor finishes, or goes.
QCoro::Task<void> takeSettled(QPointer<RecordScreenState> take)
{
    // The gate is the receiver of both connections, so they end with this coroutine's frame. They
    // are queued so that the wait resumes after the emitting code has returned, not in the middle
    // of a change or a destruction.
    SignalGate gate;
    if (take) {
        QObject::connect(take, &RecordScreenState::changed, &gate, &SignalGate::open, Qt::QueuedConnection);
        QObject::connect(take, &QObject::destroyed, &gate, &SignalGate::open, Qt::QueuedConnection);
    }
    // `changed` does not say what changed, so the state is tested again after each wake-up. A null
    // take ends the wait at once, and the pointer is tested before each use because the take may
    // have gone meanwhile.
    while (take && (take->isRecording() || take->isStopping()))
        co_await gateOpened(gate);
}

} // namespace

// The initialisers of the actions call m_menu->addAction(), so m_menu has to be declared before
// them in the class. Entries appear in the order they are added, which is why m_open and m_quit
// start as null and are created in the body, after their separators. The texts stay empty until
// retranslate().
RecordingTray::RecordingTray(ProviderContainer& container, QWidget* window, QObject* parent)
    : QObject(parent), m_container(container), m_control(container.read(recordingControlProvider)),
      m_window(window), m_menu(std::make_unique<QMenu>()), m_icon(new QSystemTrayIcon(this)),
      m_start(m_menu->addAction(QString())), m_pause(m_menu->addAction(QString())),
      m_stop(m_menu->addAction(QString())), m_open(nullptr), m_quit(nullptr),
      m_quitHandler([] { QCoreApplication::quit(); })
{
    m_menu->setObjectName(QStringLiteral("trayMenu"));
    m_menu->addSeparator();
    m_open = m_menu->addAction(QString());
    m_menu->addSeparator();
    m_quit = m_menu->addAction(QString());
    m_start->setObjectName(QStringLiteral("trayStart"));
    m_pause->setObjectName(QStringLiteral("trayPause"));
    m_stop->setObjectName(QStringLiteral("trayStop"));
    m_open->setObjectName(QStringLiteral("trayOpen"));
    m_quit->setObjectName(QStringLiteral("trayQuit"));
    // The icon does not take ownership of the menu; m_menu keeps it alive.
    m_icon->setContextMenu(m_menu.get());

    connect(m_start, &QAction::triggered, this, [this] { report(m_control.start()); });
    connect(m_pause, &QAction::triggered, this, [this] { report(m_control.togglePause()); });
    connect(m_stop, &QAction::triggered, this, [this] { report(m_control.stop()); });
    connect(m_open, &QAction::triggered, this, &RecordingTray::openWindow);
    connect(m_quit, &QAction::triggered, this, &RecordingTray::requestQuit);
    // A click on the icon itself opens the window; the menu is for everything else.
    connect(m_icon, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::Trigger)
            openWindow();
    });

    connect(&m_control, &RecordingControl::activityChanged, this, &RecordingTray::sync);
    // Start is enabled only while signed in, so a token change has to refresh the menu even when
    // the activity stays the same.
    connect(&m_container.read(authTokenProvider), &ProviderNode::changed, this, &RecordingTray::sync);
    // The menu is a window of its own: the app's language change reaches it with the others,
    // after the catalog has switched.
    m_menu->installEventFilter(this);
    // Comes last because it and sync() use all five actions and the icon.
    retranslate();
}

RecordingTray::~RecordingTray() = default;

// Only watches: the event is passed on to the menu as well, since the base implementation does not
// consume it.
bool RecordingTray::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_menu.get() && event->type() == QEvent::LanguageChange)
        retranslate();
    return QObject::eventFilter(watched, event);
}

LeaveRecordingDialog* RecordingTray::quitDialog() const
{
    return m_quitDialog;
}

// Returns false and leaves the icon hidden when the desktop has no tray at the moment of the call;
// a tray that appears later needs another call.
bool RecordingTray::showWhereAvailable()
{
    if (!QSystemTrayIcon::isSystemTrayAvailable())
        return false;
    m_icon->show();
    return true;
}

// The pause entry is left out here because its text depends on the activity; sync() sets it.
void RecordingTray::retranslate()
{
    const VorlenL10n texts = l10n();
    m_start->setText(texts.trayStartRecording());
    m_stop->setText(texts.trayStopMeeting());
    m_open->setText(texts.trayOpenVorlen());
    m_quit->setText(texts.trayQuit());
    sync();
}

// Derives everything from the current state and keeps none of its own, so it can be called at any
// time. While paused, for example, Start is disabled, the pause entry reads as resume, and Stop is
// enabled.
void RecordingTray::sync()
{
    const VorlenL10n texts = l10n();
    const RecordingActivity activity = m_control.activity();
    const bool running = activity != RecordingActivity::Idle;
    m_start->setEnabled(!running && m_control.signedIn());
    m_pause->setText(activity == RecordingActivity::Paused ? texts.trayResume() : texts.trayPause());
    m_pause->setEnabled(running);
    m_stop->setEnabled(running);
    m_icon->setIcon(iconFor(activity));
    switch (activity) {
    case RecordingActivity::Idle:
        m_icon->setToolTip(texts.trayIdleTooltip());
        break;
    case RecordingActivity::Recording:
        m_icon->setToolTip(texts.trayRecordingTooltip());
        break;
    case RecordingActivity::Paused:
        m_icon->setToolTip(texts.trayPausedTooltip());
        break;
    }
}

// Takes over the running operation and waits for its result without blocking the caller. Success
// stays silent here, as the icon follows through activityChanged.
void RecordingTray::report(QCoro::Task<ControlResult> flow)
{
    // The lambda captures nothing on purpose: the lambda object is a temporary, gone once this
    // statement ends, while its coroutine may still be suspended. Parameters are copied or moved
    // into the coroutine's frame, so the tray pointer and the task travel that way.
    runOwned(this, [](RecordingTray* tray, QCoro::Task<ControlResult> task) -> QCoro::Task<void> {
        const ControlResult result = co_await whileAlive(tray, std::move(task));
        // The menu closed with the click: the reason comes where the person is looking.
        if (!result.ok)
            tray->m_icon->showMessage(QStringLiteral("Vorlen"), result.reason, QSystemTrayIcon::Warning);
    }(this, std::move(flow)));
}

void RecordingTray::toggleRecording()
{
    report(m_control.toggle());
}

void RecordingTray::openWindow()
{
    if (!m_window)
        return;
    // Clears only the minimized bit, so a window that was maximized before being minimized comes
    // back maximized.
    m_window->setWindowState(m_window->windowState() & ~Qt::WindowMinimized);
    m_window->show();
    m_window->raise();
    m_window->activateWindow();
}

// While the quit dialog is open, a further request starts no second flow.
void RecordingTray::requestQuit()
{
    if (m_quitDialog)
        return;
    runOwned(this, quitFlow());
}

QCoro::Task<void> RecordingTray::quitFlow()
{
    // A guarded pointer, because the recording screen can close, and its state go, during either
    // wait below.
    QPointer<RecordScreenState> take = m_control.currentTake();
    if (take && take->closeNeedsConfirmation()) {
        // As the recording screen's close: the files of the take are kept, nothing is uploaded.
        openWindow();
        auto* dialog = new LeaveRecordingDialog(m_window);
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        m_quitDialog = dialog;
        // open() returns at once, unlike exec(), so the event loop keeps running and the flow
        // suspends at the co_await below. The dialog deletes itself when closed.
        dialog->open();
        const std::optional<int> answer = co_await whileAlive(this, dialogFinished(dialog));
        // An empty answer also differs from Accepted, so only an explicit yes goes on to quit;
        // otherwise the take is left as it was.
        if (answer != QDialog::Accepted)
            co_return;
        if (take)
            take->leave();
    }
    // A take being finished (stopped, now handed to the server) is let finish first, in sight.
    if (take && take->isStopping())
        openWindow();
    // Also covers a take that was just left above. With no take it finishes at once, and the
    // handler runs, by default QCoreApplication::quit().
    co_await whileAlive(this, takeSettled(take));
    m_quitHandler();
}

} // namespace vorlen
