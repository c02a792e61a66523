#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <memory>
#include <vector>

class QSocketNotifier;

namespace vorlen {

// One Vorlen per user. The first start holds a lock in the user's runtime folder and listens on a
// socket beside it; a later start hands its activation token to the running one, which raises its
// window, and ends. Only processes of the same user are listened to.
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

    // Starts taking requests on the event loop; only after claim() returned primary.
    void listen();

signals:
    void activationRequested(const QByteArray& activationToken);

private:
    struct PendingRequest;

    bool prepareDirectory() const;
    Role askRunning(const QByteArray& activationToken) const;
    bool bindSocket();
    void acceptAll();
    void readFrom(PendingRequest& request);
    void drop(PendingRequest& request);

    QString m_directory;
    // Connections whose request has not arrived in full; read as bytes come, never waited for.
    std::vector<std::unique_ptr<PendingRequest>> m_pending;
    int m_lockFd = -1;
    int m_listenFd = -1;
    QSocketNotifier* m_notifier = nullptr;
};

} // namespace vorlen
