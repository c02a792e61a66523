/*
 * Builds the root widget and connects the shared providers to what the whole application shows:
 * pages, messages, colours and language. Start-up goes from the splash to the first paint, then
 * the session restore, then the router's view, with a timer that starts the restore if no paint
 * comes. Two flags keep these steps from repeating: one for the first paint, one for the switch
 * away from the splash. Colour changes pass through one method, which updates the shared colours
 * and the application's palette, font and style sheet together.
 */
#include "vorlen_client/vorlen_app.h"

#include "vorlen_client/app_router.h"
#include "vorlen_client/app_settings_providers.h"
#include "vorlen_client/framework/router/router.h"
#include "vorlen_client/l10n/vorlen_l10n.h"
#include "vorlen_client/library/meetings_provider.h"
#include "vorlen_client/providers/auth_providers.h"
#include "vorlen_client/providers/message_bar.h"
#include "vorlen_client/screens/splash_screen.h"
#include "vorlen_client/services/desktop/processing_notifier.h"
#include "vorlen_client/services/recording_control/recording_command_service.h"
#include "vorlen_client/services/shortcuts/global_shortcut_portal.h"
#include "vorlen_client/services/tray/recording_tray.h"
#include "vorlen_client/services/window_theme/window_theme.h"
#include "vorlen_client/theme/current_colors.h"
#include "vorlen_client/theme/vorlen_theme.h"

#include <QApplication>
#include <QCoroTask>
#include <QDBusConnection>
#include <QLabel>
#include <QStackedLayout>
#include <QTimer>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace vorlen {

namespace {

constexpr int kThemeAnimationMs = 200;
constexpr int kMessageMs = 4000;
// Counted from the constructor, not from when the window is shown.
constexpr int kUnpaintedRestoreDelayMs = 500;

VorlenColors colorsFor(ThemeMode mode)
{
    return mode == ThemeMode::dark ? VorlenColors::dark() : VorlenColors::light();
}

} // namespace

// The container reference is bound to the object the first member owns, so the owning pointer has
// to stay declared before the reference. The messenger may be null; the recording commands and the
// window's appearance are then left out.
VorlenApp::VorlenApp(std::unique_ptr<ProviderContainer> container, BinaryMessenger* messenger,
                     QWidget* parent)
    : QWidget(parent), m_ownedContainer(std::move(container)), m_container(*m_ownedContainer),
      m_messenger(messenger), m_pages(new QStackedLayout), m_splash(new SplashScreen),
      m_messageBar(new QLabel), m_messageTimer(new QTimer(this)),
      m_themeAnimation(new QVariantAnimation(this))
{
    setObjectName(QStringLiteral("vorlenApp"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->addLayout(m_pages, 1);
    m_messageBar->setObjectName(QStringLiteral("messageBar"));
    m_messageBar->setProperty("vorlenRole", QStringLiteral("snackBar"));
    m_messageBar->setWordWrap(true);
    m_messageBar->setContentsMargins(16, 12, 16, 12);
    m_messageBar->hide();
    outer->addWidget(m_messageBar);
    m_pages->addWidget(m_splash);

    m_messageTimer->setSingleShot(true);
    connect(m_messageTimer, &QTimer::timeout, m_messageBar, &QWidget::hide);

    m_themeAnimation->setDuration(kThemeAnimationMs);
    m_themeAnimation->setEasingCurve(QEasingCurve::Linear);
    m_themeAnimation->setStartValue(0.0);
    m_themeAnimation->setEndValue(1.0);

    // The first colours are applied directly and before the signal is connected, so the splash
    // appears in them without a blend. A stored mode that loads later arrives through the signal
    // and is animated.
    auto& theme = m_container.read(themeModeProvider);
    m_colors = colorsFor(theme.themeMode());
    applyColors(m_colors);
    connect(&theme, &ThemeModeController::themeModeChanged, this, [this] { applyTheme(true); });

    auto& locale = m_container.read(localeProvider);
    connect(&locale, &LocaleController::localeChanged, this, &VorlenApp::applyLocale);
    setL10nLocale(locale.locale());

    auto& notice = m_container.read(sessionNoticeProvider);
    connect(&notice, &ProviderNode::changed, this, [this, &notice] { showMessage(notice.value()); });
    auto& messageBar = m_container.read(messageBarProvider);
    connect(&messageBar, &ProviderNode::changed, this,
            [this, &messageBar] { showMessage(messageBar.text()); });

    // Choosing a "meeting ready" notification opens that meeting's review.
    m_container.read(processingNotifierProvider).setOpenHandler([this](const QString& location) {
        m_container.read(appRouterProvider).router().push(location);
    });
    // Created before the restore can finish, because the end of the restore is reported to it.
    if (m_messenger)
        m_commands = new RecordingCommandService(m_container, *m_messenger, this);
    // Router changes before the restore has ended are ignored, which keeps the splash up; the view
    // is then fetched when the app becomes ready.
    connect(&m_container.read(appRouterProvider), &ProviderNode::changed, this, [this] {
        if (m_ready)
            showRouter();
    });
    // The restore starts once the splash is on screen (see paintEvent): opening the secret store
    // and the network stack is the slowest part of start-up and nothing before it needs them.
    // A window that is never painted (started minimised) still restores, a little later.
    connect(&m_container.read(authBootstrapProvider), &ProviderNode::changed, this,
            &VorlenApp::showRoutedAppWhenRestored);
    // This timer runs even when the window was painted in time. The second call does no harm,
    // since the restore is started by the first read and the switch to the routed app happens
    // once.
    QTimer::singleShot(kUnpaintedRestoreDelayMs, this, &VorlenApp::startRestore);

    // Back in the foreground: the Google connection may have changed in the browser meanwhile.
    m_applicationState = QGuiApplication::applicationState();
    // Only a change into the active state counts: inactive to active refreshes the Google status,
    // active to inactive just records the new state. The state is read before connecting so that
    // the first change has something to be compared with.
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        const bool resumed = state == Qt::ApplicationActive && m_applicationState != Qt::ApplicationActive;
        m_applicationState = state;
        if (resumed)
            m_container.read(googleStatusProvider).invalidate();
    });
}

void VorlenApp::startRestore()
{
    m_container.read(authBootstrapProvider).state(); // the first read starts it; later ones don't
    showRoutedAppWhenRestored();
}

VorlenApp::~VorlenApp() = default;

// Called both after the restore is asked for and on each change of it, so a restore that has
// already ended is noticed too. The ready flag lets the switch happen once.
void VorlenApp::showRoutedAppWhenRestored()
{
    // A failed restore still ends the splash: the guard then judges by the token it left.
    if (m_ready || m_container.read(authBootstrapProvider).state().isLoading())
        return;
    m_ready = true;
    window()->setWindowTitle(QStringLiteral("Vorlen"));
    showRouter();
    if (m_commands)
        m_commands->setSessionRestored();
}

void VorlenApp::showRouter()
{
    QWidget* view = m_container.read(appRouterProvider).router().view();
    // The same view may be asked for again, and then its place in the stack is left alone.
    if (view == m_routerView)
        return;
    // The old view may already have been deleted, which the guarded pointer shows as null.
    // Removing it here takes it out of the layout without deleting it.
    if (m_routerView)
        m_pages->removeWidget(m_routerView);
    m_routerView = view;
    m_pages->addWidget(view);
    m_pages->setCurrentWidget(view);
}

void VorlenApp::applyTheme(bool animate)
{
    const ThemeMode mode = m_container.read(themeModeProvider).themeMode();
    // Starts from the colours on screen rather than from the old mode's palette. If the mode is
    // switched back 100 ms into the 200 ms change, the new blend begins at the halfway colours, so
    // there is no jump.
    const VorlenColors from = m_colors;
    const VorlenColors to = colorsFor(mode);
    if (m_messenger)
        WindowTheme::apply(*m_messenger, mode);
    m_themeAnimation->stop();
    // Drops the previous change's handler, which holds its own start and end colours; left
    // connected, it would apply its blend alongside the new one at each step.
    m_themeAnimation->disconnect(this);
    if (!animate) {
        applyColors(to);
        return;
    }
    connect(m_themeAnimation, &QVariantAnimation::valueChanged, this,
            [this, from, to](const QVariant& value) {
                applyColors(VorlenColors::lerp(from, to, value.toDouble()));
            });
    m_themeAnimation->start();
}

// Runs for each animation step. The colours are remembered so that an interrupted change can go on
// from them, and the shared colours are set before the palette, because the repaint it causes
// reads them.
void VorlenApp::applyColors(const VorlenColors& colors)
{
    m_colors = colors;
    setCurrentVorlenColors(colors);
    const VorlenTheme theme(m_container.read(themeModeProvider).themeMode(), colors);
    qApp->setPalette(theme.palette());
    qApp->setFont(theme.applicationFont());
    qApp->setStyleSheet(theme.styleSheet());
}

void VorlenApp::applyLocale()
{
    // The locale must be set before the events go out, since widgets fetch their new texts while
    // handling them.
    setL10nLocale(m_container.read(localeProvider).locale());
    // Every widget takes its new texts in place, pages kept with what the user did on them (a
    // window passes the event on to its children, shown or not).
    QEvent change(QEvent::LanguageChange);
    for (QWidget* topLevel : QApplication::topLevelWidgets())
        QCoreApplication::sendEvent(topLevel, &change);
}

void VorlenApp::showMessage(const QString& text)
{
    // An empty text is no message: it neither shows the bar nor hides one already there.
    if (text.isEmpty())
        return;
    m_messageBar->setText(text);
    m_messageBar->show();
    // Starting a running timer restarts it, so a message that replaces another after 3 seconds
    // still gets its full 4 seconds.
    m_messageTimer->start(kMessageMs);
}

void VorlenApp::paintEvent(QPaintEvent* event)
{
    QWidget::paintEvent(event);
    if (m_firstFramePainted)
        return;
    // Set before the work is queued, so further paints in the meantime do not queue it again. The
    // zero delay moves the work out of the paint event and into the event loop.
    m_firstFramePainted = true;
    // After the first frame: the window's appearance follows the stored (or default) mode.
    QTimer::singleShot(0, this, [this] {
        if (m_messenger)
            WindowTheme::apply(*m_messenger, m_container.read(themeModeProvider).themeMode());
        startRestore();
        // The tray has to exist before the shortcut is connected, as the shortcut toggles
        // recording through it.
        if (!m_tray) {
            m_tray = new RecordingTray(m_container, window(), this);
            m_tray->showWhereAvailable();
            m_shortcut = new GlobalShortcutPortal(QDBusConnection::sessionBus(),
                                                  l10n().shortcutStartOrStopRecording(), this);
            connect(m_shortcut, &GlobalShortcutPortal::toggleRequested, m_tray,
                    &RecordingTray::toggleRecording);
            m_shortcut->registerShortcut();
        }
    });
}

} // namespace vorlen
