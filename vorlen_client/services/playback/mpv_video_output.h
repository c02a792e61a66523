#pragma once

#include "vorlen_client/services/playback/video_output.h"

#include <atomic>

struct mpv_handle;
struct mpv_render_context;

namespace vorlen {

// libmpv's software renderer (vo=libmpv): the core says a picture is ready on one of its threads,
// the application thread draws it into memory of ours without waiting for its display time.
class MpvVideoOutput : public VideoOutput
{
    Q_OBJECT
public:
    // Must be made before the player opens a file; throws StateError when libmpv refuses.
    explicit MpvVideoOutput(mpv_handle* handle, QObject* parent = nullptr);
    ~MpvVideoOutput() override;

    void setFrameSize(QSize size) override;
    QImage frame() const override { return m_frame; }
    quint64 frameCount() const override { return m_frameCount; }

    // Frees the render context; required before the player's core is destroyed.
    void release();

private:
    void update();
    void render();

    mpv_render_context* m_context = nullptr;
    std::atomic_bool m_updateQueued = false;
    QSize m_size;
    QImage m_frame;
    quint64 m_frameCount = 0;
    bool m_hasPicture = false;
};

} // namespace vorlen
