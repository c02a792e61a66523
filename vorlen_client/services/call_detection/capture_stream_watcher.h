#pragma once

#include <QObject>
#include <memory>

namespace vorlen {

struct CaptureStream;

// The sound server's capture streams as they come, change and go, from its source-output events
// (nothing is polled): a thread of libpulse's own waits on the server's socket and hands each
// change to this object's thread. Works on PulseAudio and on PipeWire's PulseAudio server. When
// no server answers, or the server goes away, it waits for one to appear; the streams it had
// reported are reported gone.
class CaptureStreamWatcher : public QObject
{
    Q_OBJECT
public:
    explicit CaptureStreamWatcher(QObject* parent = nullptr);
    ~CaptureStreamWatcher() override;

    // Connects (the server named by PULSE_SERVER, or the user's); streams already capturing are
    // reported first. Stopping drops the connection and reports nothing more.
    void start();
    void stop();
    bool isRunning() const;

signals:
    // A stream began capturing, or what it tells changed.
    void streamChanged(const vorlen::CaptureStream& stream);
    void streamRemoved(quint32 index);
    // The server answered: every stream capturing then has been reported.
    void ready();

private:
    struct Connection;
    std::unique_ptr<Connection> m_connection;
    quint64 m_serial = 0;
};

} // namespace vorlen
