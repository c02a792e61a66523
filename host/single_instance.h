#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <map>
#include <memory>
#include <optional>
#include <vector>

class QSocketNotifier;

namespace vorlen {

// One Vorlen per user. The first start holds a lock in the user's runtime folder and listens on a
// socket beside it; a later start hands its activation token to the running one, which raises its
// window, and ends. Only processes of the same user are listened to.
//
// A later start may carry a command instead ("vorlen --start-recording"): it waits for the running
// one's answer, one line of text that says whether it was done.
class SingleInstance : public QObject
{
    Q_OBJECT
public:
    enum class Role {
        primary,    // this is the one instance: call listen() once the application exists
        secondary,  // the running instance took the request; this process should end
        unanswered, // another instance holds the lock but did not take the request
        alone,      // no usable runtime folder: run without the check
    };

    // What a later start asks the running one to do, and what it answers.
    struct Command
    {
        QByteArray verb;     // "start-recording", "stop-recording", "toggle-recording", "open-meeting"
        QByteArray argument; // the meeting of "open-meeting"; one line, no spaces
    };
    struct Answer
    {
        bool ok = false;
        QString text;
    };

    // A folder of the app's own inside $XDG_RUNTIME_DIR, or in the temporary directory named
    // after the user when there is none.
    static QString defaultDirectory();

    explicit SingleInstance(QString directory, QObject* parent = nullptr);
    ~SingleInstance() override;
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    // Needs no application object, so a second start ends before it opens the display.
    // `activationToken` (XDG_ACTIVATION_TOKEN or DESKTOP_STARTUP_ID of this start) travels to the
    // running instance so that the desktop lets it take the focus.
    Role claim(const QByteArray& activationToken);
    // As claim(), handing `command` to the running instance instead: when the role is secondary,
    // its answer is in `answer`.
    Role claim(const Command& command, Answer& answer);

    // The answer to the command of `requestId` (from commandRequested), once it is done.
    void answerCommand(quint64 requestId, const Answer& answer);

    // Starts taking requests on the event loop; only after claim() returned primary.
    void listen();

signals:
    void activationRequested(const QByteArray& activationToken);
    // Answer it with answerCommand(); a request whose answer never comes is closed with this object.
    void commandRequested(quint64 requestId, const QByteArray& verb, const QByteArray& argument);

private:
    struct PendingRequest;

    bool prepareDirectory() const;
    Role askRunning(const QByteArray& request, int answerPatienceMs, QByteArray& answerLine) const;
    Role claimWith(const QByteArray& request, int answerPatienceMs, QByteArray& answerLine);
    bool bindSocket();
    void acceptAll();
    void readFrom(PendingRequest& request);
    void takeCommand(PendingRequest& request, const QByteArray& command);
    void drop(PendingRequest& request);

    QString m_directory;
    // Connections whose request has not arrived in full; read as bytes come, never waited for.
    std::vector<std::unique_ptr<PendingRequest>> m_pending;
    // Commands handed on whose answer has not come yet: their connections, by request id.
    std::map<quint64, int> m_awaiting;
    quint64 m_nextRequestId = 1;
    int m_lockFd = -1;
    int m_listenFd = -1;
    QSocketNotifier* m_notifier = nullptr;
};

} // namespace vorlen
