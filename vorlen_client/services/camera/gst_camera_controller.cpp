/*
 * Runs the camera as one GStreamer pipeline: the source, a JPEG decoder if needed, and a tee that
 * feeds a lasting preview branch and a recording branch attached and detached while frames flow.
 * initialize() has to finish before startVideoRecording(). Streaming threads leave frames and
 * errors in Shared under its mutex and queue a call; the app thread collects them there. Blocking
 * state changes go to the thread pool. Shared pointers to the pipeline keep it running until a
 * recording being finished is done, even when the controller is gone.
 */
#include "vorlen_client/services/camera/gst_camera_controller.h"

#include "vorlen_client/framework/owned_task.h"
#include "vorlen_client/framework/signal_gate.h"
#include "vorlen_client/framework/with_timeout.h"
#include "vorlen_client/services/camera/camera_error.h"
#include "vorlen_client/services/camera/camera_format_choice.h"
#include "vorlen_client/services/camera/gst_runtime.h"
#include "vorlen_client/services/camera/recording_timeline.h"
#include "vorlen_media/private_recording_files.h"

#include <QCoroFuture>
#include <QCoroSignal>
#include <QCoroTask>
#include <QFile>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <gst/app/gstappsink.h>
#include <gst/gst.h>
#include <gst/video/video.h>
#include <mutex>
#include <optional>
#include <unistd.h>
#include <vector>

namespace vorlen {

using namespace std::chrono_literals;

namespace {

// An upper limit only: a narrower camera picture is not enlarged for the preview.
constexpr int kPreviewMaxWidth = 640;
// How long the app thread's coroutines wait for blocking work or for a recording to drain; work on
// the pool is not cancelled when its limit passes.
constexpr auto kStateChangeLimit = 5s;
constexpr auto kDrainLimit = 5s;
constexpr auto kTeardownLimit = 3s;

std::shared_ptr<GstElement> refElement(GstElement* element)
{
    // Takes a reference besides the caller's, which the caller still has to release.
    gst_object_ref(element);
    return std::shared_ptr<GstElement>(element, [](GstElement* e) { gst_object_unref(e); });
}

// Runs blocking work on the thread pool; none when it took longer than `limit` (it then finishes
// unobserved). Temporaries with destructors stay out of co_await expressions: GCC 12 destroys
// some of them twice there.
template <typename F>
QCoro::Task<std::optional<std::invoke_result_t<F>>> onWorker(F work, std::chrono::milliseconds limit)
{
    // After a timeout the work still runs while its caller has moved on, so it has to own what it
    // touches: the callers capture their shared pointers by value.
    QFuture<std::invoke_result_t<F>> future =
        QtConcurrent::run(QThreadPool::globalInstance(), std::move(work));
    QCoro::Task<std::invoke_result_t<F>> finished = qCoro(future).waitForFinished();
    QCoro::Task<std::optional<std::invoke_result_t<F>>> bounded = withTimeout(std::move(finished), limit);
    co_return co_await bounded;
}

template <typename T> void deleteBoxed(gpointer data)
{
    // Frees the boxes given to GStreamer as user data. Each holds a shared_ptr copy, so the state
    // behind a callback lives as long as GStreamer may still call it.
    delete static_cast<T*>(data);
}

GstElement* makeElement(const char* factory)
{
    // With a null name GStreamer makes up a unique one. A bin refuses two children of the same
    // name, and the pipeline holds several queues and capsfilters.
    GstElement* element = gst_element_factory_make(factory, nullptr);
    if (!element)
        throw CameraError(
            CameraErrorKind::notInstalled,
            QStringLiteral("The GStreamer element %1 is not installed").arg(QLatin1String(factory)));
    // Our own reference besides the bin's, released by whoever built the element.
    gst_object_ref_sink(element);
    return element;
}

void setArg(GstElement* element, const char* property, const char* value)
{
    // Parses the text into the property's own type, so enum values can be given by their short
    // names.
    gst_util_set_object_arg(G_OBJECT(element), property, value);
}

// Where the stream's time segment starts: the first recorded frame goes there.
GstClockTime segmentStart(GstPad* pad)
{
    // Stays 0 when no segment has arrived yet or it does not count in time.
    GstClockTime origin = 0;
    if (GstEvent* event = gst_pad_get_sticky_event(pad, GST_EVENT_SEGMENT, 0)) {
        const GstSegment* segment = nullptr;
        gst_event_parse_segment(event, &segment);
        if (segment->format == GST_FORMAT_TIME && GST_CLOCK_TIME_IS_VALID(segment->start))
            origin = segment->start;
        gst_event_unref(event);
    }
    return origin;
}

// Sets the pipeline to NULL and lets it go, off the app thread, without waiting.
void discardPipeline(GstElement* pipeline)
{
    // Going to NULL waits for the streaming threads to end, which could freeze the app thread; and
    // an element has to be in NULL before its last reference is dropped.
    QThreadPool::globalInstance()->start([pipeline] {
        gst_element_set_state(pipeline, GST_STATE_NULL);
        gst_object_unref(pipeline);
    });
}

} // namespace

// Takes over the reference to a new pipeline: whoever lets go of it last stops it.
GstCameraController::PipelineRef GstCameraController::ownPipeline(GstElement* pipeline)
{
    return PipelineRef(pipeline, &discardPipeline);
}

// Recordings whose file is still being finished; the pipeline must run until they are.
struct GstCameraController::Finishes
{
    // Counted up and down by finishRecording(); dispose() waits for 0 before it stops the
    // pipeline.
    int running = 0;
    SignalGate idle;
};

// What streaming threads may reach: the controller only through `owner`, which the destructor
// clears under the lock, and only by queueing a call to it.
struct GstCameraController::Shared
{
    // Guards every field below, which the app thread and the streaming threads share.
    std::mutex mutex;
    GstCameraController* owner = nullptr;
    // Off while the camera opens, when initialize() reads firstError itself, and off again once
    // the pipeline is being released, so that stopping it reports nothing.
    bool forwardErrors = false;
    bool errorQueued = false;
    std::optional<GstFailure> firstError;
    // The newest frame not yet collected; a newer one overwrites it.
    QImage latestFrame;
    bool frameQueued = false;

    template <typename F> void postToOwner(F call)
    {
        // Call with the mutex held: the destructor clears `owner` under it, so the controller
        // cannot go between the check and the queueing. Qt discards a call still queued when its
        // receiver is destroyed.
        if (owner)
            QMetaObject::invokeMethod(
                owner, [target = owner, call] { call(target); }, Qt::QueuedConnection);
    }
};

// One recording: the elements after the tee, the file they write and the timeline that keeps
// pauses out of it.
struct GstCameraController::Branch
{
    struct Timeline
    {
        // Guards the fields below: pause, resume and the drain wait come from the app thread, the
        // probes run on streaming threads.
        std::mutex mutex;
        RecordingTimeline frames;
        bool drained = false;
        SignalGate* drainGate = nullptr; // opened (queued) once drained, while someone waits
    };

    // Separate from the branch because the pad probes hold copies of it.
    std::shared_ptr<Timeline> timeline = std::make_shared<Timeline>();
    std::vector<GstElement*> elements; // queue first, sink last; our own references
    GstPad* teePad = nullptr;
    GstPad* queueSink = nullptr;
    std::atomic<int> fd{-1};
    QString path;

    bool drained() const
    {
        std::lock_guard lock(timeline->mutex);
        return timeline->drained;
    }
    void closeFile()
    {
        // The exchange gives the descriptor to one caller only. A second close could hit an
        // unrelated file that was given the same number meanwhile.
        const int open = fd.exchange(-1);
        if (open >= 0)
            ::close(open);
    }
    // Gives back references only. The elements have to be in NULL and out of the bin by then,
    // which finishRecording() and the error paths of startVideoRecording() see to.
    ~Branch()
    {
        closeFile();
        if (teePad)
            gst_object_unref(teePad);
        if (queueSink)
            gst_object_unref(queueSink);
        for (GstElement* element : elements)
            gst_object_unref(element);
    }
};

struct GstCameraController::Callbacks
{
    static GstBusSyncReply onBusMessage(GstBus*, GstMessage* message, gpointer data)
    {
        if (GST_MESSAGE_TYPE(message) != GST_MESSAGE_ERROR)
            return GST_BUS_DROP;
        const GstFailure failure = gstFailure(message);
        Shared& shared = **static_cast<std::shared_ptr<Shared>*>(data);
        std::lock_guard lock(shared.mutex);
        // The first error is kept because later ones are often just its consequences; initialize()
        // prefers it to its own description of the failed step.
        if (!shared.firstError)
            shared.firstError = failure;
        // errorQueued keeps a burst of errors from different elements down to one call.
        if (shared.forwardErrors && !shared.errorQueued) {
            shared.errorQueued = true;
            shared.postToOwner([failure](GstCameraController* owner) { owner->onPipelineError(failure); });
        }
        return GST_BUS_DROP;
    }

    static GstFlowReturn onPreviewSample(GstAppSink* sink, gpointer data)
    {
        // Runs on the preview queue's streaming thread for each frame.
        GstSample* sample = gst_app_sink_pull_sample(sink);
        if (!sample)
            return GST_FLOW_OK;
        QImage image;
        GstVideoInfo info;
        GstVideoFrame frame;
        if (gst_video_info_from_caps(&info, gst_sample_get_caps(sample)) &&
            gst_video_frame_map(&frame, &info, gst_sample_get_buffer(sample), GST_MAP_READ)) {
            const int width = GST_VIDEO_FRAME_WIDTH(&frame);
            const int height = GST_VIDEO_FRAME_HEIGHT(&frame);
            const int stride = GST_VIDEO_FRAME_PLANE_STRIDE(&frame, 0);
            const auto* pixels = static_cast<const uchar*>(GST_VIDEO_FRAME_PLANE_DATA(&frame, 0));
            // The QImage only wraps the mapped memory, which is gone after the unmap, so copy()
            // takes the pixels along. RGBX8888 has the byte order of the RGBx caps set in
            // initialize().
            image = QImage(pixels, width, height, stride, QImage::Format_RGBX8888).copy();
            gst_video_frame_unmap(&frame);
        }
        gst_sample_unref(sample);
        if (image.isNull())
            return GST_FLOW_OK;
        Shared& shared = **static_cast<std::shared_ptr<Shared>*>(data);
        std::lock_guard lock(shared.mutex);
        shared.latestFrame = std::move(image);
        // At most one delivery is queued at a time. When three frames arrive before the app thread
        // gets to it, it shows the third and the first two are skipped, so a slow app thread
        // builds up no backlog.
        if (!shared.frameQueued && shared.owner) {
            shared.frameQueued = true;
            shared.postToOwner([](GstCameraController* owner) { owner->deliverFrame(); });
        }
        return GST_FLOW_OK;
    }

    // Drops frames while paused and moves later ones back by the paused span; the first frame of
    // the recording starts the file at the segment's start.
    static GstPadProbeReturn onRecordedBuffer(GstPad* pad, GstPadProbeInfo* info, gpointer data)
    {
        Branch::Timeline& t = **static_cast<std::shared_ptr<Branch::Timeline>*>(data);
        GstBuffer* buffer = GST_PAD_PROBE_INFO_BUFFER(info);
        const GstClockTime pts = GST_BUFFER_PTS(buffer);
        // Pausing happens on the app thread; the lock makes a frame fall wholly before or wholly
        // after it.
        std::unique_lock lock(t.mutex);
        if (t.frames.paused)
            return GST_PAD_PROBE_DROP;
        if (!GST_CLOCK_TIME_IS_VALID(pts))
            return GST_PAD_PROBE_OK;
        // The segment start matters only for the first frame, hence the 0 for later ones.
        const std::optional<std::uint64_t> placed = t.frames.place(
            pts,
            GST_BUFFER_DURATION_IS_VALID(buffer) ? std::optional(GST_BUFFER_DURATION(buffer)) : std::nullopt,
            t.frames.started ? 0 : segmentStart(pad));
        if (!placed)
            return GST_PAD_PROBE_DROP;
        // A copy, so the decode timestamp below is shifted by the state that placed this frame,
        // even if the app thread pauses right after the unlock.
        const RecordingTimeline frames = t.frames;
        lock.unlock();

        // The tee gives the same buffer to the preview, so its timestamps must not be changed in
        // place. This copies the buffer when it is shared, and the probe info then has to be
        // pointed at the result.
        buffer = gst_buffer_make_writable(buffer);
        GST_BUFFER_PTS(buffer) = *placed;
        if (GST_BUFFER_DTS_IS_VALID(buffer))
            GST_BUFFER_DTS(buffer) = frames.shift(GST_BUFFER_DTS(buffer));
        GST_PAD_PROBE_INFO_DATA(info) = buffer;
        return GST_PAD_PROBE_OK;
    }

    // The muxer has written everything once the end of stream reaches the file's sink.
    static GstPadProbeReturn onSinkEvent(GstPad*, GstPadProbeInfo* info, gpointer data)
    {
        if (GST_EVENT_TYPE(GST_PAD_PROBE_INFO_EVENT(info)) != GST_EVENT_EOS)
            return GST_PAD_PROBE_OK;
        Branch::Timeline& timeline = **static_cast<std::shared_ptr<Branch::Timeline>*>(data);
        std::lock_guard lock(timeline.mutex);
        // Set before the gate opens, so whoever the gate wakes finds drained() true.
        timeline.drained = true;
        // The waiter clears the gate under this lock before it goes.
        if (timeline.drainGate)
            QMetaObject::invokeMethod(timeline.drainGate, &SignalGate::open, Qt::QueuedConnection);
        return GST_PAD_PROBE_OK;
    }

    // The idle probe's data: it holds its own reference to the queue's pad, released when
    // GStreamer frees the probe.
    struct Detach
    {
        GstPad* queueSink;
        std::atomic<bool> done{false};
        ~Detach() { gst_object_unref(queueSink); }
    };

    // Runs when the tee's pad is idle: after it the tee no longer feeds the branch (a pad that
    // returned EOS to the tee would stop the camera), and the branch ends its stream on its own.
    static GstPadProbeReturn onTeePadIdle(GstPad* teePad, GstPadProbeInfo*, gpointer data)
    {
        auto* detach = static_cast<Detach*>(data);
        // Lets the steps below run once, even if the probe is called again before its removal.
        if (detach->done.exchange(true))
            return GST_PAD_PROBE_REMOVE;
        // Unlink before sending the end of stream: in the other order a frame could still reach
        // the queue after it, and the refusal would travel back to the tee.
        gst_pad_unlink(teePad, detach->queueSink);
        gst_pad_send_event(detach->queueSink, gst_event_new_eos());
        return GST_PAD_PROBE_REMOVE;
    }
};

GstCameraController::GstCameraController(std::function<GstElement*()> makeSource, QObject* parent)
    : CameraController(parent), m_makeSource(std::move(makeSource)), m_shared(std::make_shared<Shared>()),
      m_finishes(std::make_shared<Finishes>())
{
    // GStreamer has to be initialised before the first element is made.
    ensureGstreamer();
    m_shared->owner = this;
}

GstCameraController::~GstCameraController()
{
    {
        // After this block no streaming thread can queue a call to this object. Shared itself
        // lives on through the copies the callbacks hold.
        std::lock_guard lock(m_shared->mutex);
        m_shared->owner = nullptr;
        m_shared->forwardErrors = false;
    }
    // A recording still running is finished on its own, as stopVideoRecording would; the
    // pipeline stops once it has (or at once, when nothing records).
    if (m_branch)
        finishRecording(std::move(m_branch), m_pipeline, m_tee, m_finishes);
    if (m_teeSink)
        gst_object_unref(m_teeSink);
}

// Goes step by step: device to READY, format choice, preview chain, then PLAYING. The members for
// the running pipeline are set only at the very end, so a failed attempt leaves them as they were
// and can be repeated.
QCoro::Task<void> GstCameraController::initialize()
{
    if (m_initialized)
        co_return;
    if (m_disposed)
        throw CameraError(CameraErrorKind::invalidState, QStringLiteral("The camera is closed"));
    if (m_initializing)
        throw CameraError(CameraErrorKind::invalidState,
                          QStringLiteral("The camera is already being opened"));
    // The waits below return to the event loop, where a second call could come in; this flag turns
    // it away.
    m_initializing = true;
    // Stopped and let go on every way out but the one that keeps it, also when this controller
    // goes while it opens (OwnerGone at a wait).
    PipelineRef pipeline;
    // Every failure below leaves through here: the half-built pipeline goes, the error is ours;
    // what the pipeline reported, when it did, says more than the step that noticed it.
    const auto fail = [&](CameraErrorKind kind, const QString& fallback) -> CameraError {
        pipeline.reset();
        std::optional<GstFailure> reported;
        {
            std::lock_guard lock(m_shared->mutex);
            reported = m_shared->firstError;
        }
        m_initializing = false;
        return reported ? CameraError(reported->kind, reported->text) : CameraError(kind, fallback);
    };

    {
        std::lock_guard lock(m_shared->mutex);
        // An error left by an earlier attempt must not be reported as the cause of this one's
        // failure.
        m_shared->firstError.reset();
    }
    GstElement* source = nullptr;
    try {
        source = m_makeSource();
    } catch (...) {
        m_initializing = false;
        throw;
    }
    pipeline = ownPipeline(gst_pipeline_new(nullptr));
    GstBus* bus = gst_pipeline_get_bus(GST_PIPELINE(pipeline.get()));
    // A sync handler is called on the thread that posts the message, so errors arrive without a
    // GLib main loop watching the bus.
    gst_bus_set_sync_handler(bus, &Callbacks::onBusMessage, new std::shared_ptr<Shared>(m_shared),
                             &deleteBoxed<std::shared_ptr<Shared>>);
    gst_object_unref(bus);
    gst_bin_add(GST_BIN(pipeline.get()), source);

    // Opening the device (READY) tells which formats it offers.
    auto open = [p = pipeline] { return gst_element_set_state(p.get(), GST_STATE_READY); };
    auto opening = whileAlive(this, onWorker(std::move(open), kStateChangeLimit));
    const std::optional<GstStateChangeReturn> opened = co_await opening;
    // dispose() may have run during the wait. It could not release this pipeline, which is still a
    // local, so it has to go here.
    if (m_disposed)
        throw fail(CameraErrorKind::invalidState, QStringLiteral("The camera was closed while opening"));
    // No value means the time limit passed. The worker still holds its copy of the pipeline, which
    // is then stopped once that call returns.
    if (!opened || *opened == GST_STATE_CHANGE_FAILURE)
        throw fail(CameraErrorKind::unavailable, QStringLiteral("The camera could not be opened"));

    GstPad* sourcePad = gst_element_get_static_pad(source, "src");
    if (!sourcePad)
        throw fail(CameraErrorKind::unavailable, QStringLiteral("The camera source has no picture output"));
    GstCaps* offered = gst_pad_query_caps(sourcePad, nullptr);
    gst_object_unref(sourcePad);
    const std::optional<CameraFormat> choice = chooseCameraFormat(offered);
    gst_caps_unref(offered);
    if (!choice)
        throw fail(CameraErrorKind::unavailable,
                   QStringLiteral("The camera offers no picture format that can be recorded"));

    ElementRef tee;
    try {
        // The references from makeElement(). The bin takes its own, so these are released on
        // success and on failure alike.
        std::vector<GstElement*> owned;
        const auto make = [&](const char* factory) {
            GstElement* element = makeElement(factory);
            owned.push_back(element);
            return element;
        };
        try {
            GstElement* sourceFilter = make("capsfilter");
            GstCaps* sourceCaps = cameraFormatCaps(*choice);
            g_object_set(sourceFilter, "caps", sourceCaps, nullptr);
            gst_caps_unref(sourceCaps);
            GstElement* decoder = choice->jpeg ? make("jpegdec") : nullptr;
            GstElement* teeElement = make("tee");
            // An unlinked branch is no error to the tee, so recordings can come and go without
            // stopping the camera.
            g_object_set(teeElement, "allow-not-linked", TRUE, nullptr);
            GstElement* previewQueue = make("queue");
            // The preview never holds the camera back: it keeps at most the newest frame.
            g_object_set(previewQueue, "max-size-buffers", 1u, "max-size-bytes", 0u, "max-size-time",
                         guint64(0), nullptr);
            setArg(previewQueue, "leaky", "downstream");
            GstElement* scale = make("videoscale");
            GstElement* convert = make("videoconvert");
            GstElement* previewFilter = make("capsfilter");
            // Clearing the lowest bit makes both sides even. A 1024x600 camera gets width 640 and
            // height 640 * 600 / 1024 = 375, which becomes 374; a 1280x720 one gets 640x360.
            const int previewWidth = std::min(kPreviewMaxWidth, choice->width) & ~1;
            const int previewHeight =
                std::max(2, int(double(previewWidth) * choice->height / choice->width + 0.5) & ~1);
            GstCaps* previewCaps =
                gst_caps_new_simple("video/x-raw", "format", G_TYPE_STRING, "RGBx", "width", G_TYPE_INT,
                                    previewWidth, "height", G_TYPE_INT, previewHeight, nullptr);
            g_object_set(previewFilter, "caps", previewCaps, nullptr);
            gst_caps_unref(previewCaps);
            GstElement* sink = make("appsink");
            // Shows each frame as soon as it arrives: one buffer, the older one dropped, no
            // waiting for the clock, and no reference kept to the last sample.
            g_object_set(sink, "drop", TRUE, "max-buffers", 1u, "sync", FALSE, "enable-last-sample", FALSE,
                         nullptr);
            GstAppSinkCallbacks callbacks{};
            callbacks.new_sample = &Callbacks::onPreviewSample;
            gst_app_sink_set_callbacks(GST_APP_SINK(sink), &callbacks, new std::shared_ptr<Shared>(m_shared),
                                       &deleteBoxed<std::shared_ptr<Shared>>);

            for (GstElement* element : owned)
                gst_bin_add(GST_BIN(pipeline.get()), element);
            const bool linked =
                gst_element_link(source, sourceFilter) &&
                (decoder ? gst_element_link_many(sourceFilter, decoder, teeElement, nullptr)
                         : gst_element_link(sourceFilter, teeElement)) &&
                gst_element_link_many(teeElement, previewQueue, scale, convert, previewFilter, sink, nullptr);
            if (!linked)
                throw CameraError(CameraErrorKind::unavailable,
                                  QStringLiteral("The camera's picture cannot be shown"));
            // Taken before `owned` is released below; recordings ask this tee for their pads.
            tee = refElement(teeElement);
        } catch (...) {
            for (GstElement* element : owned)
                gst_object_unref(element);
            throw;
        }
        for (GstElement* element : owned)
            gst_object_unref(element);
    } catch (const CameraError& error) {
        throw fail(error.kind(), error.message());
    }

    // A live source answers NO_PREROLL, which counts as started. ASYNC means still on the way, so
    // it is waited for; if it is still ASYNC after 5 seconds, the start has failed.
    auto play = [p = pipeline] {
        GstStateChangeReturn result = gst_element_set_state(p.get(), GST_STATE_PLAYING);
        if (result == GST_STATE_CHANGE_ASYNC)
            result = gst_element_get_state(p.get(), nullptr, nullptr, 5 * GST_SECOND);
        return result;
    };
    // One second more than the wait inside, so that wait can end with its own result first.
    auto starting = whileAlive(this, onWorker(std::move(play), kStateChangeLimit + 1s));
    const std::optional<GstStateChangeReturn> playing = co_await starting;
    bool broken = false;
    {
        // Checking for an error and turning on forwarding happen under one lock, so an error is
        // either seen here or sent to onPipelineError(), and none falls in between.
        std::lock_guard lock(m_shared->mutex);
        broken = m_shared->firstError.has_value();
        if (!broken && !m_disposed)
            m_shared->forwardErrors = true;
    }
    if (m_disposed || broken || !playing || *playing == GST_STATE_CHANGE_FAILURE ||
        *playing == GST_STATE_CHANGE_ASYNC) {
        if (m_disposed)
            throw fail(CameraErrorKind::invalidState, QStringLiteral("The camera was closed while opening"));
        throw fail(CameraErrorKind::unavailable, QStringLiteral("The camera did not start"));
    }
    m_pipeline = std::move(pipeline);
    m_tee = std::move(tee);
    // The caps on this pad give updateAspectRatio() the camera's full size; the preview's is
    // scaled and rounded.
    m_teeSink = gst_element_get_static_pad(m_tee.get(), "sink");
    m_initializing = false;
    m_initialized = true;
}

bool GstCameraController::isInitialized() const
{
    return m_initialized;
}

bool GstCameraController::isRecordingVideo() const
{
    return m_branch != nullptr;
}

double GstCameraController::aspectRatio() const
{
    return m_aspectRatio;
}

QImage GstCameraController::previewFrame() const
{
    return m_frame;
}

// Builds the branch beside the running camera and links it to the tee last, so no frame arrives
// before every element is ready. The checks and the creation of the branch run without a wait, so
// no other call can slip in between.
QCoro::Task<void> GstCameraController::startVideoRecording(QString path)
{
    if (!m_initialized || m_disposed)
        throw CameraError(CameraErrorKind::invalidState, QStringLiteral("The camera is not open"));
    if (m_branch)
        throw CameraError(CameraErrorKind::invalidState, QStringLiteral("Video is already being recorded"));
    CreatedFile file;
    try {
        file = createPrivateTakeFile(path);
    } catch (const std::exception& error) {
        throw CameraError(CameraErrorKind::recordingFile,
                          QStringLiteral("Cannot create the video file: ") + QString::fromUtf8(error.what()));
    }
    auto branch = std::make_shared<Branch>();
    // From here the branch owns the descriptor. The path is the one really created, which can
    // differ from the one asked for.
    branch->fd = file.fd;
    branch->path = file.path;
    try {
        // The indices below, and the order of starting and linking, rely on this order.
        for (const char* factory : {"queue", "videoconvert", "capsfilter", "x264enc", "mp4mux", "fdsink"})
            branch->elements.push_back(makeElement(factory));
        GstElement* queue = branch->elements[0];
        GstElement* filter = branch->elements[2];
        GstElement* encoder = branch->elements[3];
        GstElement* muxer = branch->elements[4];
        GstElement* sink = branch->elements[5];
        // Up to a second of frames when the encoder falls behind, whatever their size.
        g_object_set(queue, "max-size-buffers", 0u, "max-size-bytes", 0u, "max-size-time",
                     guint64(GST_SECOND), nullptr);
        // 4:2:0, which every player decodes (a camera's 4:2:2 or 4:4:4 would make High 4:4:4).
        GstCaps* caps = gst_caps_new_simple("video/x-raw", "format", G_TYPE_STRING, "I420", nullptr);
        g_object_set(filter, "caps", caps, nullptr);
        gst_caps_unref(caps);
        // Trades compression for speed and low delay, so that encoding keeps up with the camera.
        setArg(encoder, "tune", "zerolatency");
        setArg(encoder, "speed-preset", "ultrafast");
        // At 30 fps this gives at least one key frame a second, in step with the one-second
        // fragments below.
        g_object_set(encoder, "key-int-max", 30u, nullptr);
        // One-second fragments: a file cut off by a crash plays up to its last whole fragment.
        g_object_set(muxer, "fragment-duration", 1000u, nullptr);
        // The sink joins a running pipeline: no preroll, no waiting for the clock.
        g_object_set(sink, "fd", file.fd, "sync", FALSE, "async", FALSE, nullptr);

        for (GstElement* element : branch->elements)
            gst_bin_add(GST_BIN(m_pipeline.get()), element);
        // Takes the elements out of the running pipeline again. They have to be stopped first; our
        // own references go with the branch.
        const auto removeAll = [&] {
            for (GstElement* element : branch->elements) {
                gst_element_set_state(element, GST_STATE_NULL);
                gst_bin_remove(GST_BIN(m_pipeline.get()), element);
            }
        };
        if (!gst_element_link_many(queue, branch->elements[1], filter, encoder, muxer, sink, nullptr)) {
            removeAll();
            throw CameraError(CameraErrorKind::unavailable,
                              QStringLiteral("The video recorder cannot be set up"));
        }
        branch->queueSink = gst_element_get_static_pad(queue, "sink");
        // On the queue's input, so frames dropped during a pause take no room in the queue and
        // never reach the encoder.
        gst_pad_add_probe(branch->queueSink, GST_PAD_PROBE_TYPE_BUFFER, &Callbacks::onRecordedBuffer,
                          new std::shared_ptr<Branch::Timeline>(branch->timeline),
                          &deleteBoxed<std::shared_ptr<Branch::Timeline>>);
        GstPad* sinkPad = gst_element_get_static_pad(sink, "sink");
        gst_pad_add_probe(sinkPad, GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM, &Callbacks::onSinkEvent,
                          new std::shared_ptr<Branch::Timeline>(branch->timeline),
                          &deleteBoxed<std::shared_ptr<Branch::Timeline>>);
        gst_object_unref(sinkPad);
        // From the sink back to the queue: each element is running before the one that feeds it.
        for (auto it = branch->elements.rbegin(); it != branch->elements.rend(); ++it) {
            if (!gst_element_sync_state_with_parent(*it)) {
                removeAll();
                throw CameraError(CameraErrorKind::unavailable,
                                  QStringLiteral("The video recorder did not start"));
            }
        }
        // From a successful link on, frames flow into the recording.
        branch->teePad = gst_element_request_pad_simple(m_tee.get(), "src_%u");
        if (!branch->teePad || gst_pad_link(branch->teePad, branch->queueSink) != GST_PAD_LINK_OK) {
            removeAll();
            if (branch->teePad)
                gst_element_release_request_pad(m_tee.get(), branch->teePad);
            throw CameraError(CameraErrorKind::unavailable,
                              QStringLiteral("The video recorder cannot be attached to the camera"));
        }
    } catch (...) {
        // Closed before the unlink and set to -1, so the branch's destructor does not close it
        // again.
        branch->closeFile();
        // Nothing was written to the file we just created.
        ::unlink(QFile::encodeName(file.path).constData());
        throw;
    }
    m_branch = std::move(branch);
    co_return;
}

QCoro::Task<void> GstCameraController::pauseVideoRecording()
{
    if (!m_branch)
        throw CameraError(CameraErrorKind::invalidState, QStringLiteral("No video is being recorded"));
    // Takes effect with the next frame the probe sees; frames already in the queue are still
    // recorded.
    std::lock_guard lock(m_branch->timeline->mutex);
    m_branch->timeline->frames.pause();
    co_return;
}

QCoro::Task<void> GstCameraController::resumeVideoRecording()
{
    if (!m_branch)
        throw CameraError(CameraErrorKind::invalidState, QStringLiteral("No video is being recorded"));
    {
        std::lock_guard lock(m_branch->timeline->mutex);
        m_branch->timeline->frames.resume();
    }
    co_return;
}

QCoro::Task<QString> GstCameraController::stopVideoRecording()
{
    if (!m_branch)
        throw CameraError(CameraErrorKind::invalidState, QStringLiteral("No video is being recorded"));
    // Nothing of this controller is needed once the finish has begun: the file is finished also
    // when the controller goes meanwhile.
    auto finishing = finishRecording(std::move(m_branch), m_pipeline, m_tee, m_finishes);
    co_return co_await finishing;
}

// Cuts the branch off the tee, lets the end of stream run through encoder and muxer so the file is
// completed, then removes the elements. It works on its arguments alone and touches no member,
// because the destructor starts it too and does not wait.
QCoro::Task<QString> GstCameraController::finishRecording(std::shared_ptr<Branch> branch,
                                                          PipelineRef pipeline, ElementRef tee,
                                                          std::shared_ptr<Finishes> finishes)
{
    ++finishes->running;
    SignalGate drained;
    {
        std::lock_guard lock(branch->timeline->mutex);
        // The gate lives in this coroutine, so the probe may use it only while the pointer is set.
        branch->timeline->drainGate = &drained;
    }
    // This reference belongs to the Detach, whose destructor releases it.
    gst_object_ref(branch->queueSink);
    // When no frame is passing, the probe runs right here; otherwise it runs on the streaming
    // thread once the current frame is through.
    gst_pad_add_probe(branch->teePad, GST_PAD_PROBE_TYPE_IDLE, &Callbacks::onTeePadIdle,
                      new Callbacks::Detach{branch->queueSink}, &deleteBoxed<Callbacks::Detach>);
    const auto deadline = std::chrono::steady_clock::now() + kDrainLimit;
    // The flag is checked before each wait, so an end of stream that came early is not missed.
    // Later ones open the gate through this thread's event queue, so they cannot slip in between
    // check and wait. After 5 seconds the file is left with what was written.
    while (!branch->drained()) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left <= 0ms)
            break;
        auto waiting = qCoro(&drained, &SignalGate::opened, left);
        co_await waiting;
    }
    {
        // Cleared also after a timeout: a late end of stream would otherwise open a gate that no
        // longer exists.
        std::lock_guard lock(branch->timeline->mutex);
        branch->timeline->drainGate = nullptr;
    }

    // Off the app thread: the encoder's and the queue's threads are joined here.
    auto detach = [branch, pipeline, tee] {
        // Still linked only if the idle probe has not run, for instance when the wait above timed
        // out.
        if (gst_pad_is_linked(branch->teePad))
            gst_pad_unlink(branch->teePad, branch->queueSink);
        gst_element_release_request_pad(tee.get(), branch->teePad);
        for (GstElement* element : branch->elements) {
            gst_element_set_state(element, GST_STATE_NULL);
            gst_bin_remove(GST_BIN(pipeline.get()), element);
        }
        // Only after the sink is in NULL, since it writes to this descriptor.
        branch->closeFile();
        return true;
    };
    // Past the limit this coroutine goes on, while the worker finishes with its own copies of
    // branch, pipeline and tee.
    auto detaching = onWorker(std::move(detach), kTeardownLimit);
    co_await detaching;
    const QString path = branch->path;
    // Only the last of several overlapping finishes wakes dispose().
    if (--finishes->running == 0)
        finishes->idle.open();
    co_return path;
}

QCoro::Task<void> GstCameraController::dispose()
{
    if (m_disposed)
        co_return;
    // Set before the first wait: an initialize() under way sees it when it resumes, new recordings
    // are refused, and queued frames and errors are ignored. A second dispose() returns at once,
    // even while the first is still waiting.
    m_disposed = true;
    if (m_branch) {
        try {
            auto stopping = whileAlive(this, stopVideoRecording());
            co_await stopping;
        } catch (const std::exception&) {
            // The file keeps what its fragments hold.
        }
    }
    // A recording stopped before may still be finishing: the pipeline feeds it until it has.
    const std::shared_ptr<Finishes> finishes = m_finishes;
    // Checked again after each wake-up, as the count alone tells whether the pipeline is free.
    while (finishes->running > 0) {
        auto finished = whileAlive(this, gateOpened(finishes->idle));
        co_await finished;
    }
    auto releasing = releasePipeline();
    co_await releasing;
}

QCoro::Task<void> GstCameraController::releasePipeline()
{
    {
        // First of all, so that errors caused by the shutdown are not reported as camera failures.
        std::lock_guard lock(m_shared->mutex);
        m_shared->forwardErrors = false;
    }
    m_initialized = false;
    if (m_teeSink)
        gst_object_unref(std::exchange(m_teeSink, nullptr));
    m_tee.reset();
    // Taken out of the member before the wait, so nothing picks up a pipeline that is stopping. It
    // is empty when the camera was never opened.
    PipelineRef pipeline = std::move(m_pipeline);
    if (!pipeline)
        co_return;
    auto stop = [pipeline = std::move(pipeline)] {
        gst_element_set_state(pipeline.get(), GST_STATE_NULL);
        return true;
    };
    // Waits for the device to be released, but no longer than the limit.
    auto stopping = onWorker(std::move(stop), kTeardownLimit);
    co_await stopping;
}

void GstCameraController::deliverFrame()
{
    QImage frame;
    {
        std::lock_guard lock(m_shared->mutex);
        // Cleared together with taking the frame, so the next frame queues a new call. The swap
        // keeps the lock short.
        m_shared->frameQueued = false;
        std::swap(frame, m_shared->latestFrame);
    }
    if (frame.isNull() || m_disposed)
        return;
    m_frame = std::move(frame);
    // Tried with each frame until the caps have given a usable size, then left alone.
    if (!m_aspectKnown)
        updateAspectRatio();
    emit previewFrameChanged();
}

void GstCameraController::updateAspectRatio()
{
    if (!m_teeSink)
        return;
    GstCaps* caps = gst_pad_get_current_caps(m_teeSink);
    if (!caps)
        return;
    GstVideoInfo info;
    if (gst_video_info_from_caps(&info, caps) && info.width > 0 && info.height > 0) {
        // Pixels need not be square: 720x576 with a pixel ratio of 16/15 gives 720 * 16 / (576 *
        // 15) = 1.33, a 4:3 picture. A missing ratio counts as 1/1.
        const int parN = info.par_n > 0 ? info.par_n : 1;
        const int parD = info.par_d > 0 ? info.par_d : 1;
        m_aspectRatio = double(info.width) * parN / (double(info.height) * parD);
        m_aspectKnown = true;
    }
    gst_caps_unref(caps);
}

void GstCameraController::onPipelineError(const GstFailure& failure)
{
    // The error was queued by a streaming thread, so it can arrive after dispose() has begun. A
    // recording in progress stays in m_branch and can still be stopped, since stopVideoRecording()
    // does not ask for m_initialized.
    if (m_disposed)
        return;
    // A broken pipeline shows nothing more and must not be picked for a new recording.
    m_initialized = false;
    emit failedWithKind(failure.kind, failure.text);
    emit failed(failure.text);
}

} // namespace vorlen
