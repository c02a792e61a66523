#pragma once

#include <QCoro/QCoroFwd>
#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>

class QAction;
class QMenu;
class QSystemTrayIcon;
class QWidget;

namespace vorlen {

class LeaveRecordingDialog;
class ProviderContainer;
class RecordingControl;
struct ControlResult;

// Vorlen's icon in the desktop's tray (a StatusNotifierItem where the desktop has a tray host):
// its look and tooltip say whether a recording runs, is paused or nothing records, and its menu
// starts, pauses, resumes and stops a recording, opens the window or quits. Quitting while a
// recording runs asks first, with the recording screen's own "leave" question. Where the desktop
// has no tray, nothing is shown and nothing else changes.
class RecordingTray : public QObject
{
public:
    // `window` is the one the menu opens and the question is asked over.
    RecordingTray(ProviderContainer& container, QWidget* window, QObject* parent = nullptr);
    ~RecordingTray() override;

    // Shows the icon when the desktop has a tray; whether it does.
    bool showWhereAvailable();

    QSystemTrayIcon* icon() const { return m_icon; }
    QMenu* menu() const { return m_menu.get(); }
    QAction* startAction() const { return m_start; }
    QAction* pauseAction() const { return m_pause; }
    QAction* stopAction() const { return m_stop; }
    QAction* openAction() const { return m_open; }
    QAction* quitAction() const { return m_quit; }
    // While the quit question is open.
    LeaveRecordingDialog* quitDialog() const;

    // Starts when nothing records, stops otherwise (a keyboard shortcut's request); a refusal
    // shows as the menu's do.
    void toggleRecording();

    // What quitting does once nothing records any more (the application's quit() by default).
    void setQuitHandler(std::function<void()> quit) { m_quitHandler = std::move(quit); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void sync();
    void retranslate();
    void openWindow();
    void requestQuit();
    QCoro::Task<void> quitFlow();
    void report(QCoro::Task<ControlResult> flow);

    ProviderContainer& m_container;
    RecordingControl& m_control;
    QPointer<QWidget> m_window;
    std::unique_ptr<QMenu> m_menu;
    QSystemTrayIcon* m_icon;
    QAction* m_start;
    QAction* m_pause;
    QAction* m_stop;
    QAction* m_open;
    QAction* m_quit;
    QPointer<LeaveRecordingDialog> m_quitDialog;
    std::function<void()> m_quitHandler;
};

} // namespace vorlen
