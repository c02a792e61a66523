/*
 * Examines a video file in two passes and gathers the results in one struct. The first asks
 * GStreamer's discoverer what the container states; the second runs the file through a decoding
 * pipeline and counts the frames that reach its sink. A failure in one pass is noted in its own
 * error text and does not stop the other. Separately, a small parser walks the top-level boxes of
 * an MP4 file without GStreamer.
 */
#include "video_file_probe.h"

#include <QFile>
#include <QUrl>
#include <algorithm>
#include <cstring>
#include <gst/gst.h>
#include <gst/pbutils/pbutils.h>
#include <mutex>

namespace vorlen::test {

namespace {

void discover(const QString& path, VideoFileFacts& facts)
{
    GError* error = nullptr;
    GstDiscoverer* discoverer = gst_discoverer_new(30 * GST_SECOND, &error);
    if (!discoverer) {
        facts.discoverError = QString::fromUtf8(error->message);
        g_clear_error(&error);
        return;
    }
    const QByteArray uri = QUrl::fromLocalFile(path).toEncoded();
    GstDiscovererInfo* info = gst_discoverer_discover_uri(discoverer, uri.constData(), &error);
    if (error) {
        facts.discoverError = QString::fromUtf8(error->message);
        g_clear_error(&error);
    }
    // Checked apart from the error, since a failed discovery can still hand back partial
    // information.
    if (info) {
        facts.durationSeconds = double(gst_discoverer_info_get_duration(info)) / GST_SECOND;
        GList* videos = gst_discoverer_info_get_video_streams(info);
        if (videos) {
            auto* video = GST_DISCOVERER_VIDEO_INFO(videos->data);
            facts.width = int(gst_discoverer_video_info_get_width(video));
            facts.height = int(gst_discoverer_video_info_get_height(video));
            if (GstCaps* caps = gst_discoverer_stream_info_get_caps(GST_DISCOVERER_STREAM_INFO(video))) {
                facts.codec = QString::fromUtf8(gst_structure_get_name(gst_caps_get_structure(caps, 0)));
                gst_caps_unref(caps);
            }
        }
        gst_discoverer_stream_info_list_free(videos);
        gst_discoverer_info_unref(info);
    }
    gst_object_unref(discoverer);
}

// Tally that the pad probe fills on a streaming thread and decode() reads afterwards, hence the
// mutex. The first timestamp stays invalid until a frame carries one.
struct DecodeCount
{
    std::mutex mutex;
    int frames = 0;
    GstClockTime first = GST_CLOCK_TIME_NONE;
    GstClockTime end = 0;
};

GstPadProbeReturn countFrame(GstPad*, GstPadProbeInfo* info, gpointer data)
{
    auto* count = static_cast<DecodeCount*>(data);
    GstBuffer* buffer = GST_PAD_PROBE_INFO_BUFFER(info);
    std::lock_guard lock(count->mutex);
    ++count->frames;
    const GstClockTime pts = GST_BUFFER_PTS(buffer);
    if (GST_CLOCK_TIME_IS_VALID(pts)) {
        if (!GST_CLOCK_TIME_IS_VALID(count->first) || pts < count->first)
            count->first = pts;
        // A frame without a duration counts as an instant. At 25 fps, frames at 0, 40 and 80 ms
        // last 40 ms each, so the end is 120 ms and the decoded length 0.12 s.
        const GstClockTime duration = GST_BUFFER_DURATION_IS_VALID(buffer) ? GST_BUFFER_DURATION(buffer) : 0;
        count->end = std::max(count->end, pts + duration);
    }
    return GST_PAD_PROBE_OK;
}

void decode(const QString& path, VideoFileFacts& facts)
{
    GError* error = nullptr;
    // The caps filter lets raw video through to the sink, and sync=false takes frames as fast as
    // they decode instead of at playing speed.
    GstElement* pipeline = gst_parse_launch(
        "filesrc name=file ! decodebin ! video/x-raw ! fakesink name=sink sync=false", &error);
    if (!pipeline) {
        facts.decodeError = QString::fromUtf8(error->message);
        g_clear_error(&error);
        return;
    }
    GstElement* file = gst_bin_get_by_name(GST_BIN(pipeline), "file");
    g_object_set(file, "location", QFile::encodeName(path).constData(), nullptr);
    gst_object_unref(file);
    GstElement* sink = gst_bin_get_by_name(GST_BIN(pipeline), "sink");
    GstPad* pad = gst_element_get_static_pad(sink, "sink");
    DecodeCount count;
    gst_pad_add_probe(pad, GST_PAD_PROBE_TYPE_BUFFER, &countFrame, &count, nullptr);
    gst_object_unref(pad);
    gst_object_unref(sink);

    gst_element_set_state(pipeline, GST_STATE_PLAYING);
    GstBus* bus = gst_element_get_bus(pipeline);
    GstMessage* message =
        gst_bus_timed_pop_filtered(bus, 60 * GST_SECOND, GstMessageType(GST_MESSAGE_EOS | GST_MESSAGE_ERROR));
    if (!message) {
        facts.decodeError = QStringLiteral("decoding did not finish");
    } else if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_ERROR) {
        GError* failure = nullptr;
        gst_message_parse_error(message, &failure, nullptr);
        facts.decodeError = QString::fromUtf8(failure->message);
        g_clear_error(&failure);
    }
    if (message)
        gst_message_unref(message);
    gst_object_unref(bus);
    // Stopping the pipeline ends its streaming threads; this has to come before `count` leaves
    // scope, as the probe holds a bare pointer to it.
    gst_element_set_state(pipeline, GST_STATE_NULL);
    gst_object_unref(pipeline);

    std::lock_guard lock(count.mutex);
    facts.decodedFrames = count.frames;
    if (count.frames > 0 && GST_CLOCK_TIME_IS_VALID(count.first))
        facts.decodedSeconds = double(count.end - count.first) / GST_SECOND;
}

} // namespace

VideoFileFacts probeVideoFile(const QString& path)
{
    gst_init(nullptr, nullptr);
    VideoFileFacts facts;
    discover(path, facts);
    decode(path, facts);
    return facts;
}

int countCompleteBoxes(const QString& path, const char type[4])
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    const qint64 size = file.size();
    qint64 offset = 0;
    int count = 0;
    while (offset + 8 <= size) {
        file.seek(offset);
        const QByteArray header = file.read(16);
        if (header.size() < 8)
            break;
        const auto byte = [&](int i) { return quint64(quint8(header[i])); };
        // The size is big-endian and includes the 8 header bytes: 00 00 00 18 means 24, so the
        // next box starts 24 bytes on. A size of 1 says that the real one follows the type in 64
        // bits.
        quint64 boxSize = byte(0) << 24 | byte(1) << 16 | byte(2) << 8 | byte(3);
        if (boxSize == 1 && header.size() == 16) {
            boxSize = 0;
            for (int i = 8; i < 16; ++i)
                boxSize = boxSize << 8 | byte(i);
        }
        // A box that runs past the end is still incomplete and ends the walk. So does a size under
        // 8, which could not get past its own header; a 64-bit box whose header is cut short ends
        // up here too, as its size is still 1.
        if (boxSize < 8 || offset + qint64(boxSize) > size)
            break;
        if (std::memcmp(header.constData() + 4, type, 4) == 0)
            ++count;
        offset += qint64(boxSize);
    }
    return count;
}

} // namespace vorlen::test
