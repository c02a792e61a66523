/*
 * Makes tone files with sox, plays them into PulseAudio sinks with paplay, and waits for results
 * while Qt events keep running. Both programs run as ChildProgram, whose destructor kills and
 * reaps one still running.
 */
#include "audio_test_support.h"

#include "child_program.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QThread>

namespace vorlen::test {

QString makeToneFile(const QString& folder, int sampleRate, int channels, double seconds, double volume)
{
    const QString path =
        QDir(folder).filePath(QStringLiteral("tone-%1-%2.wav").arg(sampleRate).arg(channels));
    // finish() waits for sox to end; without it the temporary's destructor would kill sox at once.
    ChildProgram(QStringLiteral("sox"),
                 {QStringLiteral("-n"), QStringLiteral("-b"), QStringLiteral("16"), QStringLiteral("-r"),
                  QString::number(sampleRate), QStringLiteral("-c"), QString::number(channels), path,
                  QStringLiteral("synth"), QString::number(seconds), QStringLiteral("sine"),
                  QStringLiteral("440"), QStringLiteral("vol"), QString::number(volume)})
        .finish();
    return path;
}

SinkPlayer::SinkPlayer(const QString& file, const QString& sink)
    : m_player(std::make_unique<ChildProgram>(QStringLiteral("paplay"),
                                              QStringList{QStringLiteral("--device=") + sink, file}))
{}

// Defined here because unique_ptr needs the complete ChildProgram to delete it, and the header
// only declares the name.
SinkPlayer::~SinkPlayer() = default;

bool waitFor(const std::function<bool()>& condition, std::chrono::milliseconds limit)
{
    QElapsedTimer clock;
    clock.start();
    while (!condition()) {
        // The condition is asked once more at the limit, since it may have turned true after the
        // loop's test.
        if (clock.elapsed() >= limit.count())
            return condition();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
    return true;
}

void pumpEvents(std::chrono::milliseconds span)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < span.count()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
}

} // namespace vorlen::test
