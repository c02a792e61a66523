/*
 * Decides by an exclusive file lock which process is the running instance, and passes activation
 * requests to it over a Unix socket. claim() prepares the folder, then either takes the lock and
 * binds the socket, or connects to the lock holder, sends one line and waits for the answer. Once
 * the socket is bound, listen() attaches it to the event loop, where acceptOne() answers a request
 * and emits its token.
 */
#include "host/single_instance.h"

#include <QDir>
#include <QFile>
#include <QSocketNotifier>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

namespace vorlen {

namespace {

constexpr const char* kFolderName = "se.vorlen.Vorlen";
constexpr const char* kLockName = "instance.lock";
constexpr const char* kSocketName = "instance.socket";
constexpr QByteArrayView kRequest = "activate ";
constexpr QByteArrayView kAnswer = "ok\n";
// Bounds the whole request line, prefix and newline included.
constexpr int kMaxRequestBytes = 4096;
// The running instance may be between taking the lock and listening, or busy painting.
constexpr auto kConnectPatience = std::chrono::seconds(3);
constexpr int kAnswerPatienceMs = 5000;
constexpr int kRequestPatienceMs = 1000;

bool fillAddress(const QString& path, sockaddr_un& address)
{
    const QByteArray encoded = QFile::encodeName(path);
    std::memset(&address, 0, sizeof address);
    address.sun_family = AF_UNIX;
    // The path needs room for its terminating zero: Linux has 108 bytes here, so 107 is the
    // longest that fits.
    if (encoded.size() >= qsizetype(sizeof address.sun_path))
        return false;
    std::memcpy(address.sun_path, encoded.constData(), std::size_t(encoded.size()));
    return true;
}

bool writeAll(int fd, QByteArrayView data)
{
    while (!data.isEmpty()) {
        // send() may take only part of the data, hence the loop. MSG_NOSIGNAL turns a closed peer
        // into an error instead of a SIGPIPE that would end the process.
        const ssize_t written = ::send(fd, data.data(), std::size_t(data.size()), MSG_NOSIGNAL);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        data = data.sliced(written);
    }
    return true;
}

// Reads up to the first newline, waiting at most `patienceMs` for each piece.
QByteArray readLine(int fd, int patienceMs)
{
    QByteArray line;
    char buffer[512];
    // The size is checked before each read, so a line without a newline stops growing at 4096 +
    // 512 bytes at the latest.
    while (!line.contains('\n') && line.size() <= kMaxRequestBytes) {
        pollfd waiting{fd, POLLIN, 0};
        const int ready = ::poll(&waiting, 1, patienceMs);
        if (ready < 0 && errno == EINTR)
            continue;
        // A timeout drops whatever has arrived so far, as does a peer that closes before its
        // newline.
        if (ready <= 0)
            return {};
        const ssize_t got = ::recv(fd, buffer, sizeof buffer, 0);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return {};
        line.append(buffer, got);
    }
    const qsizetype end = line.indexOf('\n');
    // The newline stays in the result, which lets the caller compare it with kAnswer directly.
    return end < 0 ? QByteArray() : line.left(end + 1);
}

} // namespace

QString SingleInstance::defaultDirectory()
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    // A relative path would depend on the working directory of each start, so it counts as unset.
    if (!runtime.isEmpty() && QDir::isAbsolutePath(runtime))
        return QDir(runtime).filePath(QLatin1String(kFolderName));
    return QDir(QDir::tempPath())
        .filePath(QStringLiteral("%1-%2").arg(QLatin1String(kFolderName)).arg(::getuid()));
}

SingleInstance::SingleInstance(QString directory, QObject* parent)
    : QObject(parent), m_directory(std::move(directory))
{}

SingleInstance::~SingleInstance()
{
    // Only the instance that bound the socket has this descriptor, so a secondary start never
    // removes the running one's socket file.
    if (m_listenFd >= 0) {
        ::close(m_listenFd);
        QFile::remove(QDir(m_directory).filePath(QLatin1String(kSocketName)));
    }
    // The lock goes last, so that no later start finds it free while the socket still exists.
    if (m_lockFd >= 0)
        ::close(m_lockFd);
}

bool SingleInstance::prepareDirectory() const
{
    const QByteArray path = QFile::encodeName(m_directory);
    if (::mkdir(path.constData(), 0700) != 0 && errno != EEXIST)
        return false;
    // A folder that someone else made, or that others may write into, could hand our requests
    // (or a fake instance) to another user: then there is no check at all.
    struct stat info
    {};
    // lstat() does not follow links, so a symbolic link in place of the folder fails the S_ISDIR
    // test. Mode 0700 passes; 0750 fails, as 0750 & 077 leaves 050.
    return ::lstat(path.constData(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == ::getuid() &&
           (info.st_mode & 077) == 0;
}

SingleInstance::Role SingleInstance::claim(const QByteArray& activationToken)
{
    if (m_lockFd >= 0 || !prepareDirectory())
        return Role::alone;
    const QByteArray lockPath = QFile::encodeName(QDir(m_directory).filePath(QLatin1String(kLockName)));
    // O_CLOEXEC keeps programs started from here from inheriting the descriptor, which would hold
    // the lock beyond this process.
    const int lockFd = ::open(lockPath.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (lockFd < 0)
        return Role::alone;
    // The kernel drops the lock with the process, however it ends, so a crash leaves no stale claim.
    if (::flock(lockFd, LOCK_EX | LOCK_NB) != 0) {
        ::close(lockFd);
        return errno == EWOULDBLOCK ? askRunning(activationToken) : Role::alone;
    }
    m_lockFd = lockFd;
    // Without a socket no later start could reach this process, so it gives the lock up again.
    if (!bindSocket()) {
        ::close(m_lockFd);
        m_lockFd = -1;
        return Role::alone;
    }
    return Role::primary;
}

bool SingleInstance::bindSocket()
{
    const QString path = QDir(m_directory).filePath(QLatin1String(kSocketName));
    sockaddr_un address{};
    if (!fillAddress(path, address))
        return false;
    // Holding the lock, any socket file left is one of an instance that is gone.
    ::unlink(address.sun_path);
    // Non-blocking, so that accept4() returns at once if the connection that woke the notifier is
    // already gone.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return false;
    // After ::listen() the kernel queues connections, so a later start can connect and send before
    // the event loop runs.
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(fd, 8) != 0) {
        ::close(fd);
        return false;
    }
    m_listenFd = fd;
    return true;
}

SingleInstance::Role SingleInstance::askRunning(const QByteArray& activationToken) const
{
    sockaddr_un address{};
    if (!fillAddress(QDir(m_directory).filePath(QLatin1String(kSocketName)), address))
        return Role::alone;
    QByteArray token = activationToken;
    // The newline ends a request, so the token may not contain one. The cut leaves it 4096 - 9 - 1
    // = 4086 bytes.
    token.replace('\n', QByteArray());
    token.truncate(kMaxRequestBytes - kRequest.size() - 1);
    const QByteArray request = kRequest.toByteArray() + token + '\n';

    const auto giveUp = std::chrono::steady_clock::now() + kConnectPatience;
    while (true) {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0)
            return Role::unanswered;
        if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) {
            const bool answered = writeAll(fd, request) && readLine(fd, kAnswerPatienceMs) == kAnswer;
            ::close(fd);
            return answered ? Role::secondary : Role::unanswered;
        }
        const int error = errno;
        ::close(fd);
        // A missing socket file or a refused connection can mean that the lock holder is not
        // listening yet, so these two are tried again every 20 ms until the patience runs out.
        // Other errors end the attempt at once.
        if ((error != ENOENT && error != ECONNREFUSED) || std::chrono::steady_clock::now() > giveUp)
            return Role::unanswered;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

void SingleInstance::listen()
{
    // Does nothing without a bound socket; a second call keeps the first notifier.
    if (m_listenFd < 0 || m_notifier)
        return;
    m_notifier = new QSocketNotifier(qintptr(m_listenFd), QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &SingleInstance::acceptOne);
}

void SingleInstance::acceptOne()
{
    const int fd = ::accept4(m_listenFd, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0)
        return;
    ucred peer{};
    socklen_t peerSize = sizeof peer;
    // The kernel supplies the peer's user id, so it does not depend on what the sender writes.
    const bool sameUser =
        ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &peerSize) == 0 && peer.uid == ::getuid();
    // This blocks the event loop, hence a shorter wait than the one for the answer.
    const QByteArray line = sameUser ? readLine(fd, kRequestPatienceMs) : QByteArray();
    if (!line.startsWith(kRequest)) {
        ::close(fd);
        return;
    }
    // Answered before the signal, so the other process need not wait while the window is raised.
    writeAll(fd, kAnswer);
    ::close(fd);
    // Cuts the prefix and the newline: "activate abc\n" emits "abc", and a request without a token
    // emits an empty array.
    emit activationRequested(line.sliced(kRequest.size()).chopped(1));
}

} // namespace vorlen
