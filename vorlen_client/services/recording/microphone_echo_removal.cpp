/*
 * Makes a copy of the microphone track with the meeting audio's echo removed. The coroutine checks
 * both paths, clears an old copy and starts a detached thread, then waits on a future for the
 * outcome. The thread deletes its output before it reports a failure or a cancelled pass, so the
 * waiting side gets either a finished copy or an empty path.
 */
#include "vorlen_client/services/recording/microphone_echo_removal.h"

#include "vorlen_echo/echo_remover.h"
#include "vorlen_media/private_recording_files.h"

#include <QCoro/QCoroFuture>
#include <QCoro/QCoroTask>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QObject>
#include <QPromise>
#include <QRegularExpression>
#include <atomic>
#include <cstdio>
#include <memory>
#include <sys/resource.h>
#include <system_error>
#include <thread>
#include <unistd.h>

namespace vorlen {

namespace {

// The pass must never compete with a new recording or the interface.
constexpr int kEchoRemovalNice = 10;

// Shared by the coroutine, the owner's connection and the thread, so it lives until the last of
// them lets go.
struct EchoPass
{
    std::atomic<bool> cancel{false};
    QPromise<bool> done;
};

bool isOwnCopy(const QString& path)
{
    try {
        checkOwnRecordingFile(path);
        return QFileInfo(path).isFile();
    } catch (const std::system_error&) {
        return false;
    }
}

} // namespace

QString echoRemovedCopyPath(const QString& microphonePath)
{
    static const QRegularExpression micName(QStringLiteral("-mic((-[0-9]{1,3})?\\.wav)\\z"),
                                            QRegularExpression::CaseInsensitiveOption);
    // The new name still fits isLocalRecordingName() when the original did, so a leftover copy
    // expires like a recording. A name without "-mic", such as "talk.wav", gives
    // "talk-echo-removed.wav".
    QString name = QFileInfo(microphonePath).fileName();
    const QRegularExpressionMatch match = micName.match(name);
    if (match.hasMatch())
        name = name.left(match.capturedStart()) + QStringLiteral("-microphone") + match.captured(1);
    else
        name = QFileInfo(microphonePath).completeBaseName() + QStringLiteral("-echo-removed.wav");
    return QDir(privateRecordingsFolder()).filePath(name);
}

void discardEchoRemovedCopy(const QString& copyPath)
{
    if (!copyPath.isEmpty() && isOwnCopy(copyPath))
        QFile::remove(copyPath);
}

QCoro::Task<QString> removeMicrophoneEcho(QObject* owner, QString microphonePath, QString meetingAudioPath)
{
    QString copy;
    try {
        checkOwnRecordingFile(microphonePath);
        checkOwnRecordingFile(meetingAudioPath);
        copy = echoRemovedCopyPath(microphonePath);
    } catch (const std::system_error&) {
        co_return QString();
    }
    // A copy left by a pass that was cut short (the app quit meanwhile) is made again.
    discardEchoRemovedCopy(copy);

    auto pass = std::make_shared<EchoPass>();
    QFuture<bool> finished = pass->done.future();
    pass->done.start();
    QMetaObject::Connection ownerGone;
    if (owner)
        ownerGone = QObject::connect(owner, &QObject::destroyed, [pass] { pass->cancel = true; });
    // The thread gets its own copies of the paths, as it may outlive the coroutine. On Linux,
    // setpriority() with a thread id slows this thread only.
    std::thread([pass, mic = microphonePath.toStdString(), meeting = meetingAudioPath.toStdString(),
                 out = copy.toStdString()] {
        ::setpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()), kEchoRemovalNice);
        bool ok = false;
        try {
            EchoRemover::run(mic, meeting, out, {}, &pass->cancel);
            // A normal return is not enough: a pass cancelled by then counts as failed.
            ok = !pass->cancel;
        } catch (const std::exception&) {
            ok = false;
        }
        if (!ok)
            std::remove(out.c_str());
        pass->done.addResult(ok);
        pass->done.finish();
    }).detach();
    const bool ok = co_await finished;
    // Otherwise the connection would keep the pass in memory until the owner is destroyed.
    QObject::disconnect(ownerGone);
    co_return ok ? copy : QString();
}

} // namespace vorlen
