#pragma once

#include <QObject>
#include <QPointer>

class QWidget;

namespace vorlen {

// Benchmark and test hook: with VORLEN_BENCH_FIRST_FRAME=1 in the environment, prints one line,
// "first-frame", to stdout once the window's first frame has been painted, so that a start-up
// benchmark can time the program from outside; with VORLEN_BENCH_PAINTED=<objectName> also
// "painted <objectName>" once a widget of that name has first been painted (the library shown
// after a restored session, for example); and "raise-request" each time another start asked
// this one to raise its window. Without the variable it does nothing.
class FirstFrameMarker : public QObject
{
    Q_OBJECT
public:
    static constexpr const char* environmentVariable = "VORLEN_BENCH_FIRST_FRAME";
    static constexpr const char* paintedVariable = "VORLEN_BENCH_PAINTED";
    static constexpr const char* line = "first-frame";
    static constexpr const char* raiseLine = "raise-request";

    // Watches the window when the environment asks for it; the marker deletes itself.
    static void installIfRequested(QWidget& window);
    // Prints the line when the environment asks for the hook's lines.
    static void reportIfRequested(const char* line);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit FirstFrameMarker(QWidget& window);

    void report(const QByteArray& text);

    QPointer<QWidget> m_window;
    QString m_paintedName;
    bool m_painted = false;
    bool m_namedPainted = false;
    int m_pending = 0;
};

} // namespace vorlen
