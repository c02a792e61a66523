#include "vorlen_client/services/playback/mpv_video_output.h"

#include "vorlen_client/services/playback/mpv_library.h"
#include "vorlen_client/utils/state_error.h"

#include <QMetaObject>
#include <cstdlib>

namespace vorlen {

namespace {

// Drawn while no viewer shows the pictures: the core waits for each picture to be taken, so
// they are taken, just cheaply.
constexpr QSize idleSize(16, 16);

// libmpv's fast paths want rows and the buffer on 64-byte boundaries.
QImage alignedImage(QSize size)
{
    const qsizetype stride = (qsizetype(size.width()) * 4 + 63) / 64 * 64;
    void* bytes = std::aligned_alloc(64, size_t(stride) * size_t(size.height()));
    if (!bytes)
        return {};
    return QImage(
        static_cast<uchar*>(bytes), size.width(), size.height(), stride, QImage::Format_RGBX8888,
        [](void* data) { std::free(data); }, bytes);
}

// libmpv leaves the fourth byte of "rgb0" undefined; Qt draws RGBX8888 only when it is 255, else
// the picture comes out see-through wherever it is composed with transparency.
void makeOpaque(QImage& image)
{
    const quint32 opaque = Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? 0xff000000u : 0x000000ffu;
    const int width = image.width();
    for (int y = 0; y < image.height(); ++y) {
        auto* row = reinterpret_cast<quint32*>(image.scanLine(y));
        for (int x = 0; x < width; ++x)
            row[x] |= opaque;
    }
}

} // namespace

MpvVideoOutput::MpvVideoOutput(mpv_handle* handle, QObject* parent) : VideoOutput(parent)
{
    const MpvLibrary& mpv = MpvLibrary::instance();
    char apiType[] = MPV_RENDER_API_TYPE_SW;
    mpv_render_param params[] = {{MPV_RENDER_PARAM_API_TYPE, apiType}, {MPV_RENDER_PARAM_INVALID, nullptr}};
    if (mpv.renderContextCreate(&m_context, handle, params) < 0 || !m_context)
        throw StateError(QStringLiteral("The video could not be shown"));
    mpv.renderContextSetUpdateCallback(
        m_context,
        [](void* data) {
            // On one of the core's threads: hand over once until the application thread looked.
            auto* self = static_cast<MpvVideoOutput*>(data);
            if (!self->m_updateQueued.exchange(true))
                QMetaObject::invokeMethod(self, &MpvVideoOutput::update, Qt::QueuedConnection);
        },
        this);
}

MpvVideoOutput::~MpvVideoOutput()
{
    release();
}

void MpvVideoOutput::release()
{
    if (!m_context)
        return;
    // Waits for the core: no update callback runs after this.
    MpvLibrary::instance().renderContextFree(m_context);
    m_context = nullptr;
    m_hasPicture = false;
    m_frame = QImage();
    emit frameChanged();
}

void MpvVideoOutput::setFrameSize(QSize size)
{
    if (size == m_size)
        return;
    m_size = size;
    // The picture on show, drawn again to fit.
    if (m_hasPicture)
        render();
}

void MpvVideoOutput::update()
{
    m_updateQueued = false;
    if (!m_context)
        return;
    const uint64_t flags = MpvLibrary::instance().renderContextUpdate(m_context);
    if (flags & MPV_RENDER_UPDATE_FRAME) {
        m_hasPicture = true;
        render();
    }
}

void MpvVideoOutput::render()
{
    if (!m_context)
        return;
    const QSize size = m_size.isEmpty() ? idleSize : m_size;
    // The last picture's memory is reused unless a viewer still holds it.
    QImage target = m_frame.size() == size && m_frame.isDetached() ? std::move(m_frame) : alignedImage(size);
    if (target.isNull())
        return;
    int swSize[2] = {size.width(), size.height()};
    char format[] = "rgb0";
    size_t stride = size_t(target.bytesPerLine());
    int block = 0;
    mpv_render_param params[] = {{MPV_RENDER_PARAM_SW_SIZE, swSize},
                                 {MPV_RENDER_PARAM_SW_FORMAT, format},
                                 {MPV_RENDER_PARAM_SW_STRIDE, &stride},
                                 {MPV_RENDER_PARAM_SW_POINTER, target.bits()},
                                 {MPV_RENDER_PARAM_BLOCK_FOR_TARGET_TIME, &block},
                                 {MPV_RENDER_PARAM_INVALID, nullptr}};
    const bool drawn = MpvLibrary::instance().renderContextRender(m_context, params) >= 0;
    if (!drawn && !m_frame.isNull())
        return;
    if (drawn)
        makeOpaque(target);
    m_frame = std::move(target);
    if (!drawn)
        return;
    ++m_frameCount;
    emit frameChanged();
}

} // namespace vorlen
