#pragma once

#include <QObject>
#include <functional>

namespace vorlen {

// A broadcast stream of input levels (0.0 silence .. 1.0 full scale). Listening means connecting to
// levelChanged(); the owner learns, on the next turn of the event loop, when the first listener has
// arrived and when the last one has left.
class AmplitudeStream : public QObject
{
    Q_OBJECT
public:
    AmplitudeStream(std::function<void()> onFirstListener, std::function<void()> onLastListenerGone,
                    QObject* parent = nullptr);

    bool hasListener() const;
    bool isClosed() const { return m_closed; }
    void add(double level);
    // Ends the stream for good: emits closed(), then no more levels.
    void close();

signals:
    void levelChanged(double level);
    void closed();

protected:
    void connectNotify(const QMetaMethod& signal) override;
    void disconnectNotify(const QMetaMethod& signal) override;

private:
    int listenerCount() const;
    void scheduleListenerCheck();
    void checkListeners();

    std::function<void()> m_onFirstListener;
    std::function<void()> m_onLastListenerGone;
    bool m_closed = false;
    bool m_listened = false;
    bool m_checkQueued = false;
};

} // namespace vorlen
