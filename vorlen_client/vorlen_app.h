#pragma once

#include "vorlen_client/theme/vorlen_colors.h"

#include <QPointer>
#include <QWidget>
#include <memory>

class QLabel;
class QStackedLayout;
class QTimer;
class QVariantAnimation;

namespace vorlen {

class BinaryMessenger;
class ProviderContainer;
class GlobalShortcutPortal;
class RecordingCommandService;
class RecordingTray;

// The root: the splash screen while the stored session is restored, then the routed app.
// Applies the theme (animated, 200 ms) and the language to the whole app and tells the
// window its appearance.
class VorlenApp : public QWidget
{
public:
    // Owns the container: everything shared lives as long as the root.
    VorlenApp(std::unique_ptr<ProviderContainer> container, BinaryMessenger* messenger,
              QWidget* parent = nullptr);
    ~VorlenApp() override;

    ProviderContainer& container() { return m_container; }

    bool isReady() const { return m_ready; }
    // After the first frame; none before.
    RecordingTray* tray() const { return m_tray; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void startRestore();
    void showRoutedAppWhenRestored();
    void showRouter();
    void applyTheme(bool animate);
    void applyColors(const VorlenColors& colors);
    void applyLocale();
    void showMessage(const QString& text);

    std::unique_ptr<ProviderContainer> m_ownedContainer;
    ProviderContainer& m_container;
    BinaryMessenger* m_messenger;
    // The host's recording commands (command line, keyboard shortcuts); none without a host.
    RecordingCommandService* m_commands = nullptr;
    // Made after the first frame: asking the desktop for its tray is a round trip on the bus.
    RecordingTray* m_tray = nullptr;
    // The desktop's own shortcut for starting and stopping, where its portal offers one.
    GlobalShortcutPortal* m_shortcut = nullptr;
    QStackedLayout* m_pages;
    QWidget* m_splash;
    QPointer<QWidget> m_routerView;
    QLabel* m_messageBar;
    QTimer* m_messageTimer;
    QVariantAnimation* m_themeAnimation;
    VorlenColors m_colors;
    Qt::ApplicationState m_applicationState = Qt::ApplicationActive;
    bool m_ready = false;
    bool m_firstFramePainted = false;
};

} // namespace vorlen
