/*
 * Turns reports about single capture streams into calls of applications. m_streams and m_order
 * change together, so overlapping streams of one application give one callStarted and one
 * callEnded.
 */
#include "vorlen_client/services/call_detection/call_detector.h"

#include "vorlen_client/services/call_detection/call_applications.h"
#include "vorlen_client/services/call_detection/capture_stream.h"
#include "vorlen_client/services/call_detection/capture_stream_watcher.h"

#include <QCoreApplication>

namespace vorlen {

CallDetector::CallDetector(QObject* parent) : CallDetector(QCoreApplication::applicationPid(), parent) {}

CallDetector::CallDetector(qint64 ownProcessId, QObject* parent)
    : QObject(parent), m_ownProcessId(ownProcessId)
{}

void CallDetector::watch(CaptureStreamWatcher* watcher)
{
    connect(watcher, &CaptureStreamWatcher::streamChanged, this, &CallDetector::onStreamChanged);
    connect(watcher, &CaptureStreamWatcher::streamRemoved, this, &CallDetector::onStreamRemoved);
}

void CallDetector::onStreamChanged(const CaptureStream& stream)
{
    const std::optional<QString> application = callApplicationOf(stream, m_ownProcessId);
    const auto known = m_streams.constFind(stream.index);
    // Streams report changes often; one that still counts for the same application says nothing
    // new.
    if (known != m_streams.constEnd() && application && *known == *application)
        return;
    // The old entry goes first. If the stream now belongs to another application, the old call may
    // end before the new one starts.
    drop(stream.index);
    if (!application)
        return;
    const bool first = !m_order.contains(*application);
    m_streams.insert(stream.index, *application);
    if (first) {
        m_order.append(*application);
        emit callStarted(*application);
    }
}

void CallDetector::clear()
{
    m_streams.clear();
    m_order.clear();
}

void CallDetector::onStreamRemoved(quint32 index)
{
    drop(index);
}

void CallDetector::drop(quint32 index)
{
    const auto found = m_streams.find(index);
    if (found == m_streams.end())
        return;
    const QString application = *found;
    m_streams.erase(found);
    // With streams 4 and 7 both of Zoom, dropping 4 still finds 7 and returns; dropping 7 then
    // finds none and ends the call.
    for (const QString& other : std::as_const(m_streams)) {
        if (other == application)
            return;
    }
    m_order.removeOne(application);
    emit callEnded(application);
}

} // namespace vorlen
