#include "vorlen_client/screens/record/camera_slot.h"

#include "vorlen_client/framework/owned_task.h"
#include "vorlen_client/framework/task_outcome.h"
#include "vorlen_client/framework/with_timeout.h"
#include "vorlen_client/services/camera/camera_controller.h"
#include "vorlen_client/services/camera/camera_directory.h"
#include "vorlen_client/services/camera/camera_error.h"

#include <QCoroTask>

namespace vorlen {

namespace {

using namespace std::chrono_literals;

// Past the controller's own bound to tear down: it is never deleted mid-stop.
constexpr auto kCameraDisposeLimit = 3s;

// Deletes the controller only once it has finished disposing, however long that takes.
QCoro::Task<bool> disposeThenDelete(CameraController* camera)
{
    co_await succeeded(camera->dispose());
    camera->deleteLater();
    co_return true;
}

} // namespace

QCoro::Task<void> finishCamera(std::unique_ptr<CameraController> camera)
{
    // A recording still running is finished by the dispose; the take's sources normally stopped it.
    // Past the limit the flow goes on; the controller goes when its pipeline has.
    co_await valueOrNone(withTimeout(disposeThenDelete(camera.release()), kCameraDisposeLimit));
}

CameraSlot::CameraSlot(QObject* owner) : m_owner(owner) {}

CameraSlot::~CameraSlot()
{
    abandon();
}

QCoro::Task<bool> CameraSlot::open(CameraDirectory& directory)
{
    const QList<CameraDescription> cameras = co_await whileAlive(m_owner, directory.availableCameras());
    if (cameras.isEmpty())
        co_return false;
    if (m_controller)
        co_await whileAlive(m_owner, release());
    if (m_opening)
        finishCamera(std::move(m_opening));
    m_opening = directory.createController(cameras.first());
    if (!m_opening)
        throw CameraError(CameraErrorKind::unavailable, QStringLiteral("Camera unavailable"));
    const TaskFailure failure = co_await whileAlive(m_owner, failureOf(m_opening->initialize()));
    if (failure) {
        if (m_opening)
            finishCamera(std::move(m_opening));
        failure.rethrowIfAny();
    }
    m_controller = std::move(m_opening);
    co_return true;
}

QCoro::Task<void> CameraSlot::release()
{
    std::unique_ptr<CameraController> camera = std::move(m_controller);
    if (camera)
        co_await finishCamera(std::move(camera));
}

void CameraSlot::abandon()
{
    if (m_controller)
        finishCamera(std::move(m_controller));
    if (m_opening)
        finishCamera(std::move(m_opening));
}

} // namespace vorlen
