#pragma once

#include <QObject>
#include <QPointer>

class QWidget;

namespace vorlen {

// Benchmark hook: with VORLEN_BENCH_FIRST_FRAME=1 in the environment, prints one line,
// "first-frame", to stdout once the window's first frame has been painted, so that a start-up
// benchmark can time the program from outside. Without the variable it does nothing.
class FirstFrameMarker : public QObject
{
    Q_OBJECT
public:
    static constexpr const char* environmentVariable = "VORLEN_BENCH_FIRST_FRAME";
    static constexpr const char* line = "first-frame";

    // Watches the window when the environment asks for it; the marker deletes itself.
    static void installIfRequested(QWidget& window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit FirstFrameMarker(QWidget& window);

    QPointer<QWidget> m_window;
    bool m_painted = false;
};

} // namespace vorlen
