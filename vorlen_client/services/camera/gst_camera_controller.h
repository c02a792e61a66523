#pragma once

#include "vorlen_client/services/camera/camera_controller.h"

#include <functional>
#include <memory>

typedef struct _GstElement GstElement;
typedef struct _GstPad GstPad;

namespace vorlen {

struct GstFailure;

// A camera on one GStreamer pipeline we own:
//
//   source ! capsfilter (chooseCameraFormat: 1280x720 or the nearest offered) [! jpegdec] ! tee
//     tee. ! queue (leaky, 1 frame) ! videoscale ! videoconvert ! RGBx preview ! appsink
//     tee. ! queue ! videoconvert ! I420 ! x264enc ! mp4mux (1 s fragments) ! fdsink   (while recording)
//
// The recording branch is added by startVideoRecording and drained with its own EOS by
// stopVideoRecording while the preview keeps running; a controller destroyed while it records
// finishes the file the same way, and the pipeline stops once it has. Fragments keep a file
// playable up to about the last second when the process dies. Paused frames are dropped before
// the encoder and later timestamps moved back by the paused span (RecordingTimeline), so a pause
// leaves no gap.
//
// A failure of the running pipeline is reported once through failedWithKind() and failed() and
// leaves the controller no longer initialised; dispose() is still due.
//
// Blocking state changes run on the global thread pool; streaming threads reach this object only
// through a shared state that the destructor detaches, and only by events queued to it.
class GstCameraController : public CameraController
{
    Q_OBJECT
public:
    // `makeSource` builds the source element (a bin is fine: its one unlinked source pad is used);
    // it runs inside initialize() and throws CameraError when it cannot.
    explicit GstCameraController(std::function<GstElement*()> makeSource, QObject* parent = nullptr);
    ~GstCameraController() override;

    QCoro::Task<void> initialize() override;
    bool isInitialized() const override;
    bool isRecordingVideo() const override;
    double aspectRatio() const override;
    QImage previewFrame() const override;

    QCoro::Task<void> startVideoRecording(QString path) override;
    QCoro::Task<void> pauseVideoRecording() override;
    QCoro::Task<void> resumeVideoRecording() override;
    QCoro::Task<QString> stopVideoRecording() override;
    QCoro::Task<void> dispose() override;

private:
    struct Shared;
    struct Branch;
    struct Callbacks;
    struct Finishes;
    using ElementRef = std::shared_ptr<GstElement>;
    using PipelineRef = std::shared_ptr<GstElement>;

    static PipelineRef ownPipeline(GstElement* pipeline);
    // Ends the branch's stream, waits for the muxer to write it, takes the branch off the
    // pipeline and closes the file; completes with its path. Holds all it needs, so it runs to
    // its end also when the controller goes first.
    static QCoro::Task<QString> finishRecording(std::shared_ptr<Branch> branch, PipelineRef pipeline,
                                                ElementRef tee, std::shared_ptr<Finishes> finishes);

    void deliverFrame();
    void onPipelineError(const GstFailure& failure);
    void updateAspectRatio();
    QCoro::Task<void> releasePipeline();

    std::function<GstElement*()> m_makeSource;
    std::shared_ptr<Shared> m_shared;
    PipelineRef m_pipeline;
    ElementRef m_tee;
    GstPad* m_teeSink = nullptr;
    std::shared_ptr<Branch> m_branch;
    std::shared_ptr<Finishes> m_finishes;
    QImage m_frame;
    double m_aspectRatio = 16.0 / 9.0;
    bool m_aspectKnown = false;
    bool m_initializing = false;
    bool m_initialized = false;
    bool m_disposed = false;
};

} // namespace vorlen
