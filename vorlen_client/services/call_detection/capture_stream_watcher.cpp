/*
 * Follows the sound server's source outputs through libpulse and reports them as signals of the
 * watcher. start creates a Connection with its own mainloop thread; once its context is ready, it
 * subscribes to events and lists the existing streams, and each stream's facts lead to a second
 * query about its source before it is reported. The callbacks work on the Connection's own sets
 * under the mainloop's lock, and post carries results to the watcher's thread. When the server
 * goes away, reported streams are announced as removed and a new context is tried after a pause.
 */
#include "vorlen_client/services/call_detection/capture_stream_watcher.h"

#include "vorlen_client/services/call_detection/capture_stream.h"

#include <QMetaObject>
#include <QPointer>
#include <pulse/context.h>
#include <pulse/introspect.h>
#include <pulse/proplist.h>
#include <pulse/subscribe.h>
#include <pulse/thread-mainloop.h>
#include <pulse/timeval.h>
#include <set>

namespace vorlen {

namespace {

QString proplistText(const pa_proplist* properties, const char* key)
{
    // Missing properties and a missing key both give an empty string, so callers need no null
    // check.
    const char* value = properties ? pa_proplist_gets(properties, key) : nullptr;
    return value ? QString::fromUtf8(value) : QString();
}

} // namespace

// Everything here but start/stop runs on libpulse's thread, with its lock held.
struct CaptureStreamWatcher::Connection
{
    struct PendingStream
    {
        Connection* connection;
        CaptureStream stream;
    };

    Connection(CaptureStreamWatcher* owner, quint64 serial) : owner(owner), serial(serial) {}
    // Queries cut off by a dropped context never get an answer; the objects they carried are still
    // in the set and are freed here.
    ~Connection()
    {
        for (PendingStream* pending : pendings)
            delete pending;
    }

    CaptureStreamWatcher* owner;
    // Tells this connection's reports from those of an earlier one still queued.
    quint64 serial;
    pa_threaded_mainloop* loop = nullptr;
    pa_context* context = nullptr;
    // Streams announced and not yet removed. Only these get a streamRemoved, so a stream that was
    // never announced also leaves without a word.
    std::set<quint32> reported;
    // Removed while their facts were still being asked: an answer coming late must not revive them.
    std::set<quint32> gone;
    // Owned here: each one is the userdata of a source query and lives until onSource has its last
    // answer, or until the Connection goes.
    std::set<PendingStream*> pendings;
    pa_time_event* retry = nullptr;
    bool stopping = false;

    template <typename F> void post(F&& deliver)
    {
        // Queued to the owner: dropped with it if it is gone by then, and ignored once it stopped
        // or started again.
        QMetaObject::invokeMethod(
            owner,
            [owner = owner, serial = serial, deliver = std::forward<F>(deliver)] {
                // Runs on the owner's thread. After a stop and a new start the serial has gone
                // from 1 to 2, so a report queued under 1 is dropped. Owner and serial are copied
                // because the Connection may be gone by now.
                if (owner->m_serial == serial && owner->m_connection)
                    deliver();
            },
            Qt::QueuedConnection);
    }

    // A connect that fails at once may already have run onState, which schedules a retry itself;
    // the check of retry keeps a second timer from being set.
    void connect()
    {
        context = pa_context_new(pa_threaded_mainloop_get_api(loop), "Vorlen call detection");
        pa_context_set_state_callback(context, &Connection::onState, this);
        pa_context_set_subscribe_callback(context, &Connection::onEvent, this);
        // NOFAIL: with no server yet, the context waits for one to appear (where the server
        // announces itself on D-Bus) instead of failing; otherwise it fails and is retried.
        if (pa_context_connect(context, nullptr, PA_CONTEXT_NOFAIL, nullptr) < 0 && !retry)
            scheduleRetry();
    }

    void scheduleRetry()
    {
        constexpr pa_usec_t kRetryDelay = 2 * PA_USEC_PER_SEC;
        // The timer wants a point in time, not a delay, so the two seconds are added to the
        // present time.
        timeval when{};
        pa_timeval_add(pa_gettimeofday(&when), kRetryDelay);
        pa_mainloop_api* api = pa_threaded_mainloop_get_api(loop);
        retry = api->time_new(api, &when, &Connection::onRetry, this);
    }

    static void onRetry(pa_mainloop_api* api, pa_time_event* event, const timeval*, void* userdata)
    {
        auto* self = static_cast<Connection*>(userdata);
        // The event is freed and retry emptied before connecting, since connect and onState
        // schedule a new retry only when none is noted.
        api->time_free(event);
        self->retry = nullptr;
        self->dropContext();
        self->connect();
    }

    void cancelRetry()
    {
        if (!retry)
            return;
        pa_mainloop_api* api = pa_threaded_mainloop_get_api(loop);
        api->time_free(retry);
        retry = nullptr;
    }

    void dropContext()
    {
        if (!context)
            return;
        // The callbacks go first: disconnecting moves the context to its terminated state, and
        // onState would take that for a lost server and schedule a retry.
        pa_context_set_state_callback(context, nullptr, nullptr);
        pa_context_set_subscribe_callback(context, nullptr, nullptr);
        pa_context_disconnect(context);
        pa_context_unref(context);
        context = nullptr;
    }

    void forgetAll()
    {
        for (const quint32 index : reported)
            post([owner = owner, index] { emit owner->streamRemoved(index); });
        reported.clear();
        // A new server numbers its streams afresh.
        gone.clear();
    }

    static void onState(pa_context* context, void* userdata)
    {
        auto* self = static_cast<Connection*>(userdata);
        switch (pa_context_get_state(context)) {
        case PA_CONTEXT_READY: {
            // Subscribed before listing, so a stream that appears in between is not missed. One
            // that turns up in both is just reported twice.
            pa_context_subscribe(context, PA_SUBSCRIPTION_MASK_SOURCE_OUTPUT, nullptr, nullptr);
            pa_operation* listing =
                pa_context_get_source_output_info_list(context, &Connection::onInfo, self);
            // Gives up only our reference; the query goes on and still answers.
            if (listing)
                pa_operation_unref(listing);
            break;
        }
        case PA_CONTEXT_FAILED:
        case PA_CONTEXT_TERMINATED:
            if (self->stopping || self->retry)
                break;
            // The server went away (or restarted, or is not there yet): its streams went with it.
            // Asked again a little later, from outside this context's own callback.
            self->forgetAll();
            self->scheduleRetry();
            break;
        default:
            break;
        }
    }

    static void onEvent(pa_context* context, pa_subscription_event_type_t type, uint32_t index,
                        void* userdata)
    {
        auto* self = static_cast<Connection*>(userdata);
        if ((type & PA_SUBSCRIPTION_EVENT_FACILITY_MASK) != PA_SUBSCRIPTION_EVENT_SOURCE_OUTPUT)
            return;
        if ((type & PA_SUBSCRIPTION_EVENT_TYPE_MASK) == PA_SUBSCRIPTION_EVENT_REMOVE) {
            // Noted even if the stream was never reported, because its facts may still be on the
            // way.
            self->gone.insert(index);
            if (self->reported.erase(index) > 0)
                self->post([owner = self->owner, index] { emit owner->streamRemoved(index); });
            return;
        }
        // New and changed streams are treated alike: all the facts are asked again.
        pa_operation* query = pa_context_get_source_output_info(context, index, &Connection::onInfo, self);
        if (query)
            pa_operation_unref(query);
    }

    // A source output's own facts; the source's (is it a monitor?) are asked next.
    static void onInfo(pa_context* context, const pa_source_output_info* info, int eol, void* userdata)
    {
        auto* self = static_cast<Connection*>(userdata);
        if (eol) {
            // A positive value ends an answer, a negative one is an error. The end of a single
            // query from onEvent also comes here, so ready can be emitted many times.
            if (eol > 0)
                self->post([owner = self->owner] { emit owner->ready(); });
            return;
        }
        if (!info)
            return;
        if (self->gone.contains(info->index))
            return;
        // libpulse's info is valid only during this callback, so the facts are copied into an
        // object that waits for the source's answer.
        auto* pending = new PendingStream{self, {}};
        self->pendings.insert(pending);
        CaptureStream& stream = pending->stream;
        stream.index = info->index;
        stream.applicationName = proplistText(info->proplist, PA_PROP_APPLICATION_NAME);
        stream.processBinary = proplistText(info->proplist, PA_PROP_APPLICATION_PROCESS_BINARY);
        // A missing or unreadable id becomes 0.
        stream.processId = proplistText(info->proplist, PA_PROP_APPLICATION_PROCESS_ID).toLongLong();
        stream.mediaRole = proplistText(info->proplist, PA_PROP_MEDIA_ROLE);
        stream.mediaName = proplistText(info->proplist, PA_PROP_MEDIA_NAME);
        stream.resampleMethod = info->resample_method ? QString::fromUtf8(info->resample_method) : QString();
        stream.peaksProperty = proplistText(info->proplist, "resample.peaks") == QLatin1String("true");
        stream.monitorProperty = proplistText(info->proplist, "stream.monitor") == QLatin1String("true");
        stream.sampleRate = info->sample_spec.rate;
        stream.corked = info->corked != 0;
        pa_operation* query =
            pa_context_get_source_info_by_index(context, info->source, &Connection::onSource, pending);
        if (query) {
            pa_operation_unref(query);
        } else {
            // Without a query onSource will not run, so the object is freed here.
            self->pendings.erase(pending);
            delete pending;
        }
    }

    static void onSource(pa_context*, const pa_source_info* info, int eol, void* userdata)
    {
        auto* pending = static_cast<PendingStream*>(userdata);
        if (!eol) {
            // A microphone's source has no sink to monitor and gives PA_INVALID_INDEX here.
            if (info)
                pending->stream.sourceIsMonitor = info->monitor_of_sink != PA_INVALID_INDEX;
            return;
        }
        // At the end of the answer (a source that vanished meanwhile answers with the end only).
        Connection* self = pending->connection;
        self->pendings.erase(pending);
        // Checked a second time, as the stream may have been removed while its source was being
        // asked about.
        if (!self->gone.contains(pending->stream.index)) {
            self->reported.insert(pending->stream.index);
            self->post(
                [owner = self->owner, stream = pending->stream] { emit owner->streamChanged(stream); });
        }
        delete pending;
    }
};

CaptureStreamWatcher::CaptureStreamWatcher(QObject* parent) : QObject(parent) {}

CaptureStreamWatcher::~CaptureStreamWatcher()
{
    stop();
}

void CaptureStreamWatcher::start()
{
    if (m_connection)
        return;
    m_connection = std::make_unique<Connection>(this, ++m_serial);
    m_connection->loop = pa_threaded_mainloop_new();
    // The context is set up before the thread starts, so no callback runs until connect is done.
    pa_threaded_mainloop_lock(m_connection->loop);
    m_connection->connect();
    pa_threaded_mainloop_unlock(m_connection->loop);
    pa_threaded_mainloop_start(m_connection->loop);
}

void CaptureStreamWatcher::stop()
{
    if (!m_connection)
        return;
    pa_threaded_mainloop_lock(m_connection->loop);
    m_connection->stopping = true;
    m_connection->cancelRetry();
    m_connection->dropContext();
    // Released before the stop, which waits for the thread to finish: the thread needs this lock
    // to leave its loop, and holding it would hang both.
    pa_threaded_mainloop_unlock(m_connection->loop);
    pa_threaded_mainloop_stop(m_connection->loop);
    pa_threaded_mainloop_free(m_connection->loop);
    // Freed last, when the thread has ended and no callback can use it. Reports still queued then
    // find m_connection empty and are dropped.
    m_connection.reset();
}

bool CaptureStreamWatcher::isRunning() const
{
    return m_connection != nullptr;
}

} // namespace vorlen
