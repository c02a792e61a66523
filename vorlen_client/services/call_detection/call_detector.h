#pragma once

#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>

namespace vorlen {

class CaptureStreamWatcher;
struct CaptureStream;

// Calls from capture streams: an application is in a call while at least one of its streams
// counts as one (callApplicationOf). A call starts with its application's first such stream and
// ends with its last, however each one stopped counting (gone, paused, changed).
class CallDetector : public QObject
{
    Q_OBJECT
public:
    // Streams of the process `ownProcessId` never count (by default this one's).
    explicit CallDetector(QObject* parent = nullptr);
    CallDetector(qint64 ownProcessId, QObject* parent);

    // Follows the watcher's reports (it is not owned).
    void watch(CaptureStreamWatcher* watcher);

    // Applications in a call now, in the order their calls started.
    QStringList activeCalls() const { return m_order; }
    bool isInCall(const QString& application) const { return m_order.contains(application); }

    // Forgets every stream without a word (the watcher stopped; its streams are not followed).
    void clear();

    // Stream reports, as the watcher gives them.
    void onStreamChanged(const vorlen::CaptureStream& stream);
    void onStreamRemoved(quint32 index);

signals:
    void callStarted(const QString& application);
    void callEnded(const QString& application);

private:
    void drop(quint32 index);

    qint64 m_ownProcessId;
    QHash<quint32, QString> m_streams; // counting stream → its application
    QStringList m_order;
};

} // namespace vorlen
