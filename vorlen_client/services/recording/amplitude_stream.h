#pragma once

#include <QObject>
#include <functional>

namespace vorlen {

// A broadcast stream of input levels (0.0 silence .. 1.0 full scale). Listening means connecting to
// levelChanged(); the owner learns when the first listener arrives and when the last one leaves.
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

    std::function<void()> m_onFirstListener;
    std::function<void()> m_onLastListenerGone;
    bool m_closed = false;
};

} // namespace vorlen
