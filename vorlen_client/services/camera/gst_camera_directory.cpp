/*
 * Turns the machine's V4L2 devices into camera descriptions and hands out controllers for them.
 * Listing runs on the global thread pool and yields device nodes as ids; createController captures
 * such an id in a callback that builds the source element only when the controller asks for it. A
 * test source description, read once at construction, replaces the listing with a single fixed
 * entry. The source builders report failure by throwing CameraError, so it surfaces when the
 * controller initialises, not when it is created.
 */
#include "vorlen_client/services/camera/gst_camera_directory.h"

#include "vorlen_client/services/camera/camera_error.h"
#include "vorlen_client/services/camera/gst_camera_controller.h"
#include "vorlen_client/services/camera/gst_runtime.h"

#include <QCoroFuture>
#include <QCoroTask>
#include <QFile>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>
#include <algorithm>
#include <gst/gst.h>

namespace vorlen {

namespace {

const QString kTestCameraId = QStringLiteral("test-camera");

// Returns an empty string for a device that is not V4L2 or names no path, which the caller takes
// as "skip". The strings read here belong to the structure, so the path is copied into a QString
// before the structure is freed.
QString deviceNode(GstDevice* device)
{
    GstStructure* properties = gst_device_get_properties(device);
    if (!properties)
        return {};
    QString node;
    const char* api = gst_structure_get_string(properties, "device.api");
    if (api && qstrcmp(api, "v4l2") == 0) {
        const char* path = gst_structure_get_string(properties, "device.path");
        if (!path)
            path = gst_structure_get_string(properties, "api.v4l2.path");
        if (path)
            node = QString::fromLocal8Bit(path);
    }
    gst_structure_free(properties);
    return node;
}

QList<CameraDescription> listV4l2Cameras()
{
    QList<CameraDescription> cameras;
    GstDeviceMonitor* monitor = gst_device_monitor_new();
    gst_device_monitor_add_filter(monitor, "Video/Source", nullptr);
    GList* devices = gst_device_monitor_get_devices(monitor);
    for (GList* item = devices; item; item = item->next) {
        auto* device = GST_DEVICE(item->data);
        const QString node = deviceNode(device);
        // Other providers (PipeWire, libcamera) may list the same device again.
        const bool known = std::any_of(cameras.begin(), cameras.end(),
                                       [&](const CameraDescription& camera) { return camera.id == node; });
        // The first entry for a node wins: if /dev/video0 is reported twice, the second is dropped
        // and the first one's label stays.
        if (node.isEmpty() || known)
            continue;
        gchar* name = gst_device_get_display_name(device);
        cameras.append({node, name ? QString::fromUtf8(name) : node});
        g_free(name);
    }
    // The list holds a reference to each device, so both the list and its items are released here,
    // including the skipped ones.
    g_list_free_full(devices, gst_object_unref);
    gst_object_unref(monitor);
    return cameras;
}

GstElement* makeDeviceSource(const QString& node)
{
    GstElement* source = gst_element_factory_make("v4l2src", nullptr);
    if (!source)
        throw CameraError(CameraErrorKind::notInstalled,
                          QStringLiteral("The GStreamer element v4l2src is not installed"));
    g_object_set(source, "device", QFile::encodeName(node).constData(), nullptr);
    return source;
}

GstElement* makeDescribedSource(const QString& description)
{
    GError* error = nullptr;
    // TRUE exposes unlinked pads as ghost pads on the bin, which gives the controller a source pad
    // to link.
    GstElement* bin = gst_parse_bin_from_description(description.toUtf8().constData(), TRUE, &error);
    if (!bin || error) {
        // The message and the error code are read before g_clear_error frees them.
        const QString reason = error ? QString::fromUtf8(error->message) : QStringLiteral("unknown error");
        const bool missing =
            error && error->domain == GST_PARSE_ERROR && error->code == GST_PARSE_ERROR_NO_SUCH_ELEMENT;
        g_clear_error(&error);
        if (bin)
            gst_object_unref(gst_object_ref_sink(bin));
        throw CameraError(missing ? CameraErrorKind::notInstalled : CameraErrorKind::unavailable,
                          QStringLiteral("The camera source cannot be built: ") + reason);
    }
    return bin;
}

} // namespace

GstCameraDirectory::GstCameraDirectory() : m_testSource(qEnvironmentVariable("VORLEN_TEST_CAMERA_SOURCE"))
{
    ensureGstreamer();
}

QCoro::Task<QList<CameraDescription>> GstCameraDirectory::availableCameras()
{
    if (!m_testSource.isEmpty())
        co_return QList<CameraDescription>{{kTestCameraId, QStringLiteral("Test camera")}};
    // Probing the devices may take a moment.
    QFuture<QList<CameraDescription>> listing =
        QtConcurrent::run(QThreadPool::globalInstance(), &listV4l2Cameras);
    co_return co_await listing;
}

std::unique_ptr<CameraController> GstCameraDirectory::createController(const CameraDescription& camera)
{
    // The description is captured by value, so the callback does not depend on this directory
    // still existing.
    if (!m_testSource.isEmpty() && camera.id == kTestCameraId)
        return std::make_unique<GstCameraController>(
            [description = m_testSource] { return makeDescribedSource(description); });
    return std::make_unique<GstCameraController>([node = camera.id] { return makeDeviceSource(node); });
}

std::unique_ptr<CameraDirectory> createCameraDirectory()
{
    return std::make_unique<GstCameraDirectory>();
}

} // namespace vorlen
