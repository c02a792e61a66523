#pragma once

#include <QObject>
#include <QPointer>
#include <functional>

class QTimer;
class QWidget;

namespace vorlen {

// Runs an action once the window's first frame has been painted (or, for a window that is never
// painted, such as one started minimised, a moment after start), so that work the first frame
// does not need waits until the user sees the window.
class AfterFirstFrame : public QObject
{
    Q_OBJECT
public:
    static constexpr int unpaintedDelayMs = 500;

    // The action runs at most once, on the event loop; the watcher deletes itself afterwards.
    static void run(QWidget& window, std::function<void()> action);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    AfterFirstFrame(QWidget& window, std::function<void()> action);
    void fire();

    QPointer<QWidget> m_window;
    std::function<void()> m_action;
    QTimer* m_fallback;
    bool m_fired = false;
};

} // namespace vorlen
