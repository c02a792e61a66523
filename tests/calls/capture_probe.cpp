/*
 * Runs a capturing program as a child process and talks to it in lines over its standard streams.
 * Construction starts the child, and a shared reading loop then waits for the answer to each step,
 * skipping other lines. The ready time means something only after waitReady() has succeeded.
 * Destruction ends the child, by force as a last resort.
 */
#include "capture_probe.h"

#include <QProcessEnvironment>

namespace vorlen::test {

CaptureProbe::CaptureProbe(const QStringList& arguments)
    : CaptureProbe(QStringLiteral(CAPTURE_PROBE_PATH), arguments, {})
{
    m_isProbe = true;
}

CaptureProbe::CaptureProbe(const QString& program, const QStringList& arguments,
                           const QStringList& environment)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Splits at the first equals sign, so "A=b=c" sets A to "b=c".
    for (const QString& entry : environment) {
        const qsizetype equals = entry.indexOf(QLatin1Char('='));
        env.insert(entry.left(equals), entry.mid(equals + 1));
    }
    m_process.setProcessEnvironment(env);
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process.start(program, arguments);
    m_process.waitForStarted(30000);
}

CaptureProbe::~CaptureProbe()
{
    stop();
}

bool CaptureProbe::waitReady()
{
    return waitForLine("ready");
}

qint64 CaptureProbe::readyAtNs() const
{
    return m_readyAtNs;
}

bool CaptureProbe::setCorked(bool corked)
{
    m_process.write(corked ? "cork\n" : "uncork\n");
    return waitForLine(corked ? "corked" : "uncorked");
}

void CaptureProbe::stop()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    // The probe ends when its input closes; other programs when asked to.
    if (m_isProbe)
        m_process.closeWriteChannel();
    else
        m_process.terminate();
    if (!m_process.waitForFinished(30000)) {
        m_process.terminate();
        if (!m_process.waitForFinished(30000))
            m_process.kill();
        m_process.waitForFinished(30000);
    }
}

bool CaptureProbe::waitForLine(const QByteArray& line)
{
    while (m_process.state() == QProcess::Running) {
        // The first word decides and a second one is kept as the time: "ready 123" stores 123,
        // while "corked" leaves the stored time alone. Fails when the child exits or stays silent
        // for 30 seconds.
        while (m_process.canReadLine()) {
            const QList<QByteArray> words = m_process.readLine().trimmed().split(' ');
            if (words.constFirst() != line)
                continue;
            if (words.size() > 1)
                m_readyAtNs = words.at(1).toLongLong();
            return true;
        }
        if (!m_process.waitForReadyRead(30000))
            return false;
    }
    return false;
}

} // namespace vorlen::test
