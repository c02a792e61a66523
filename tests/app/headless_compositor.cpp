/*
 * Runs weston as a child process in a temporary runtime folder and gives clients the environment
 * that leads to it. start() comes first: it blocks until the socket file exists, and only its
 * empty result means that environment() points at a live compositor. Both build the socket path
 * from the same folder and kSocket, and the destructor ends the process.
 */
#include "headless_compositor.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace vorlen::test {

namespace {

constexpr const char* kSocket = "wayland-vorlen-test";

} // namespace

HeadlessCompositor::HeadlessCompositor() = default;

HeadlessCompositor::~HeadlessCompositor()
{
    // Nothing to end when start() was not called, gave up before the launch, or weston has already
    // exited.
    if (m_weston.state() == QProcess::NotRunning)
        return;
    // SIGTERM first, so that weston can shut down by itself; kill() follows only after 30 seconds
    // without an exit.
    m_weston.terminate();
    if (!m_weston.waitForFinished(30000)) {
        m_weston.kill();
        m_weston.waitForFinished(30000);
    }
}

QString HeadlessCompositor::start()
{
    const QString weston = QStandardPaths::findExecutable(QStringLiteral("weston"));
    if (weston.isEmpty())
        return QStringLiteral("weston is not installed (package weston)");
    if (!m_runtime.isValid())
        return QStringLiteral("no runtime folder");
    QFile::setPermissions(m_runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_runtime.path());
    // Hides the displays of the session the tests run in from weston.
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    environment.remove(QStringLiteral("DISPLAY"));
    m_weston.setProcessEnvironment(environment);
    // With stderr merged into stdout, the readAll() of the "weston ended" message carries both.
    m_weston.setProcessChannelMode(QProcess::MergedChannels);
    m_weston.start(weston, {QStringLiteral("--backend=headless-backend.so"), QStringLiteral("--use-pixman"),
                            QStringLiteral("--idle-time=0"), QStringLiteral("--width=1400"),
                            QStringLiteral("--height=900"),
                            QStringLiteral("--socket=%1").arg(QLatin1String(kSocket))});
    if (!m_weston.waitForStarted(30000))
        return QStringLiteral("weston did not start");
    // The lock file comes with the socket; the socket listens once it exists.
    const QString socket = m_runtime.filePath(QLatin1String(kSocket));
    QDeadlineTimer deadline(60000);
    while (!QFileInfo(socket).exists()) {
        if (m_weston.state() == QProcess::NotRunning)
            return QStringLiteral("weston ended: ") + QString::fromLocal8Bit(m_weston.readAll());
        if (deadline.hasExpired())
            return QStringLiteral("weston made no socket");
        // A pause of at most 50 ms, and more: with no event loop running here, this call is what
        // lets state() notice an exit.
        m_weston.waitForReadyRead(50);
    }
    return {};
}

QProcessEnvironment HeadlessCompositor::environment() const
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // A full path: the client keeps a runtime folder of its own.
    environment.insert(QStringLiteral("WAYLAND_DISPLAY"), m_runtime.filePath(QLatin1String(kSocket)));
    environment.insert(QStringLiteral("XDG_SESSION_TYPE"), QStringLiteral("wayland"));
    // An inherited platform choice would win over the Wayland session type set above.
    environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
    environment.remove(QStringLiteral("DISPLAY"));
    environment.remove(QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"));
    return environment;
}

} // namespace vorlen::test
