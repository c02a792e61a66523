#pragma once

#include <QProcess>
#include <QStringList>

namespace vorlen::test {

// A program capturing the default microphone (vorlen_capture_probe, or parecord) as a call
// application would; it runs until stop() or its destruction.
class CaptureProbe
{
public:
    // vorlen_capture_probe with these arguments (see capture_probe_main.cpp).
    explicit CaptureProbe(const QStringList& arguments);
    // Another program (e.g. parecord) with these arguments and its own environment additions.
    CaptureProbe(const QString& program, const QStringList& arguments, const QStringList& environment);
    ~CaptureProbe();
    CaptureProbe(const CaptureProbe&) = delete;
    CaptureProbe& operator=(const CaptureProbe&) = delete;

    // For the probe: until it printed "ready" (the server has its stream).
    bool waitReady();
    // When it was ready, on CLOCK_MONOTONIC (std::chrono::steady_clock here), in nanoseconds.
    qint64 readyAtNs() const;
    bool isRunning() const { return m_process.state() == QProcess::Running; }
    // For the probe: pauses or resumes its stream and waits until the server did.
    bool setCorked(bool corked);
    void stop();

private:
    bool waitForLine(const QByteArray& line);

    QProcess m_process;
    bool m_isProbe = false;
    qint64 m_readyAtNs = 0;
};

} // namespace vorlen::test
