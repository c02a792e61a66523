#include "host/single_instance.h"

#include <QDir>
#include <QFile>
#include <QSocketNotifier>
#include <QTimer>
#include <algorithm>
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
#include <utility>

namespace vorlen {

namespace {

constexpr const char* kFolderName = "se.vorlen.Vorlen";
constexpr const char* kLockName = "instance.lock";
constexpr const char* kSocketName = "instance.socket";
constexpr QByteArrayView kRequest = "activate ";
constexpr QByteArrayView kAnswer = "ok\n";
constexpr QByteArrayView kCommand = "command ";
constexpr QByteArrayView kCommandDone = "ok ";
constexpr QByteArrayView kCommandFailed = "failed ";
// A start waits for the screen to list its devices and for the meeting to be created, and the
// first start of all for the session to be restored.
constexpr int kCommandAnswerPatienceMs = 150000;
constexpr int kMaxRequestBytes = 4096;
// The running instance may be between taking the lock and listening, or busy painting.
constexpr auto kConnectPatience = std::chrono::seconds(3);
constexpr int kAnswerPatienceMs = 5000;
// For the whole request, however it is cut up: a peer that sends a byte now and then is dropped.
constexpr int kRequestPatienceMs = 2000;
// Same-user peers only, but a flood of idle connections must not use up this process's files.
constexpr std::size_t kMaxPendingRequests = 8;
constexpr std::size_t kMaxAwaitingCommands = 8;

bool isKnownVerb(QByteArrayView verb)
{
    return verb == "start-recording" || verb == "stop-recording" || verb == "toggle-recording" ||
           verb == "open-meeting";
}

// One line of the protocol: nothing in it may end the line early or add a field.
QByteArray oneLine(QByteArray text)
{
    text.replace('\n', ' ');
    text.replace('\r', ' ');
    return text;
}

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

struct SingleInstance::PendingRequest
{
    int fd = -1;
    QByteArray received;
    std::unique_ptr<QSocketNotifier> notifier;
    std::unique_ptr<QTimer> deadline;
};

SingleInstance::SingleInstance(QString directory, QObject* parent)
    : QObject(parent), m_directory(std::move(directory))
{}

SingleInstance::~SingleInstance()
{
    for (const std::unique_ptr<PendingRequest>& request : m_pending) {
        request->notifier.reset();
        ::close(request->fd);
    }
    m_pending.clear();
    for (const auto& [id, fd] : m_awaiting)
        ::close(fd);
    m_awaiting.clear();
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
    QByteArray token = activationToken;
    token.replace('\n', QByteArray());
    token.truncate(kMaxRequestBytes - kRequest.size() - 1);
    QByteArray answerLine;
    const Role role = claimWith(kRequest.toByteArray() + token + '\n', kAnswerPatienceMs, answerLine);
    if (role == Role::secondary && answerLine != kAnswer)
        return Role::unanswered;
    return role;
}

SingleInstance::Role SingleInstance::claim(const Command& command, Answer& answer)
{
    QByteArray request = kCommand.toByteArray() + oneLine(command.verb);
    if (!command.argument.isEmpty())
        request += ' ' + oneLine(command.argument);
    if (request.size() >= kMaxRequestBytes)
        request.truncate(kMaxRequestBytes - 1);
    request += '\n';
    QByteArray answerLine;
    const Role role = claimWith(request, kCommandAnswerPatienceMs, answerLine);
    if (role != Role::secondary)
        return role;
    const QByteArray line = answerLine.chopped(1); // readLine ends at the newline
    for (const auto& [prefix, ok] : {std::pair{kCommandDone, true}, std::pair{kCommandFailed, false}}) {
        if (line.startsWith(prefix)) {
            answer = Answer{ok, QString::fromUtf8(line.sliced(prefix.size()))};
            return Role::secondary;
        }
    }
    return Role::unanswered;
}

SingleInstance::Role SingleInstance::claimWith(const QByteArray& request, int answerPatienceMs,
                                               QByteArray& answerLine)
{
    if (m_lockFd >= 0 || !prepareDirectory())
        return Role::alone;
    const QByteArray lockPath = QFile::encodeName(QDir(m_directory).filePath(QLatin1String(kLockName)));
    const int lockFd = ::open(lockPath.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (lockFd < 0)
        return Role::alone;
    // The kernel drops the lock with the process, however it ends, so a crash leaves no stale claim.
    if (::flock(lockFd, LOCK_EX | LOCK_NB) != 0) {
        ::close(lockFd);
        return errno == EWOULDBLOCK ? askRunning(request, answerPatienceMs, answerLine) : Role::alone;
    }
    m_lockFd = lockFd;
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

SingleInstance::Role SingleInstance::askRunning(const QByteArray& request, int answerPatienceMs,
                                                QByteArray& answerLine) const
{
    sockaddr_un address{};
    if (!fillAddress(QDir(m_directory).filePath(QLatin1String(kSocketName)), address))
        return Role::alone;

    const auto giveUp = std::chrono::steady_clock::now() + kConnectPatience;
    while (true) {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0)
            return Role::unanswered;
        if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) {
            const bool sent = writeAll(fd, request);
            answerLine = sent ? readLine(fd, answerPatienceMs) : QByteArray();
            ::close(fd);
            return answerLine.isEmpty() ? Role::unanswered : Role::secondary;
        }
        const int error = errno;
        ::close(fd);
        if ((error != ENOENT && error != ECONNREFUSED) || std::chrono::steady_clock::now() > giveUp)
            return Role::unanswered;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

void SingleInstance::listen()
{
    if (m_listenFd < 0 || m_notifier)
        return;
    m_notifier = new QSocketNotifier(qintptr(m_listenFd), QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &SingleInstance::acceptAll);
}

// Runs on the window's thread: nothing here may wait for a peer.
void SingleInstance::acceptAll()
{
    while (true) {
        const int fd = ::accept4(m_listenFd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        ucred peer{};
        socklen_t peerSize = sizeof peer;
        const bool sameUser =
            ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &peerSize) == 0 && peer.uid == ::getuid();
        if (!sameUser || m_pending.size() >= kMaxPendingRequests) {
            ::close(fd);
            continue;
        }
        auto request = std::make_unique<PendingRequest>();
        PendingRequest* raw = request.get();
        raw->fd = fd;
        raw->notifier = std::make_unique<QSocketNotifier>(qintptr(fd), QSocketNotifier::Read);
        connect(raw->notifier.get(), &QSocketNotifier::activated, this, [this, raw] { readFrom(*raw); });
        raw->deadline = std::make_unique<QTimer>();
        raw->deadline->setSingleShot(true);
        connect(raw->deadline.get(), &QTimer::timeout, this, [this, raw] { drop(*raw); });
        raw->deadline->start(kRequestPatienceMs);
        m_pending.push_back(std::move(request));
    }
}

void SingleInstance::readFrom(PendingRequest& request)
{
    char buffer[512];
    while (true) {
        const ssize_t got = ::recv(request.fd, buffer, sizeof buffer, MSG_DONTWAIT);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            return; // the rest comes later, or the deadline ends it
        if (got <= 0) {
            drop(request);
            return;
        }
        request.received.append(buffer, got);
        const qsizetype end = request.received.indexOf('\n');
        if (end < 0) {
            if (request.received.size() <= kMaxRequestBytes)
                continue;
            drop(request);
            return;
        }
        const QByteArray line = request.received.left(end);
        if (line.startsWith(kCommand)) {
            takeCommand(request, line.sliced(kCommand.size()));
            return;
        }
        if (!line.startsWith(kRequest)) {
            drop(request);
            return;
        }
        // Three bytes into an empty socket buffer: this does not block either.
        ::send(request.fd, kAnswer.data(), std::size_t(kAnswer.size()), MSG_NOSIGNAL | MSG_DONTWAIT);
        drop(request);
        emit activationRequested(line.sliced(kRequest.size()));
        return;
    }
}

void SingleInstance::takeCommand(PendingRequest& request, const QByteArray& command)
{
    const qsizetype space = command.indexOf(' ');
    const QByteArray verb = space < 0 ? command : command.left(space);
    const QByteArray argument = space < 0 ? QByteArray() : command.sliced(space + 1);
    if (!isKnownVerb(verb) || m_awaiting.size() >= kMaxAwaitingCommands) {
        const QByteArray refusal =
            kCommandFailed.toByteArray() + (isKnownVerb(verb) ? "busy\n" : "unknown command\n");
        ::send(request.fd, refusal.constData(), std::size_t(refusal.size()), MSG_NOSIGNAL | MSG_DONTWAIT);
        drop(request);
        return;
    }
    // The connection stays open for the answer; it is no longer read.
    const int fd = ::dup(request.fd);
    drop(request);
    if (fd < 0)
        return;
    const quint64 id = m_nextRequestId++;
    m_awaiting.emplace(id, fd);
    emit commandRequested(id, verb, argument);
}

void SingleInstance::answerCommand(quint64 requestId, const Answer& answer)
{
    const auto found = m_awaiting.find(requestId);
    if (found == m_awaiting.end())
        return;
    const int fd = found->second;
    m_awaiting.erase(found);
    QByteArray text = oneLine(answer.text.toUtf8());
    text.truncate(kMaxRequestBytes - 16);
    const QByteArray line = (answer.ok ? kCommandDone : kCommandFailed).toByteArray() + text + '\n';
    // A short line into an empty socket buffer; a peer that went away only loses its answer.
    ::send(fd, line.constData(), std::size_t(line.size()), MSG_NOSIGNAL | MSG_DONTWAIT);
    ::close(fd);
}

void SingleInstance::drop(PendingRequest& request)
{
    const auto found =
        std::find_if(m_pending.begin(), m_pending.end(),
                     [&](const std::unique_ptr<PendingRequest>& held) { return held.get() == &request; });
    if (found == m_pending.end())
        return;
    std::unique_ptr<PendingRequest> owned = std::move(*found);
    m_pending.erase(found);
    owned->notifier->setEnabled(false);
    owned->deadline->stop();
    ::close(owned->fd);
    // Called from the notifier's or the timer's own signal: they go once it has returned.
    owned->notifier.release()->deleteLater();
    owned->deadline.release()->deleteLater();
}

} // namespace vorlen
