#pragma once

#include <QCoro/QCoroFwd>
#include <memory>

class QObject;

namespace vorlen {

class CameraController;
class CameraDirectory;

// The recording screen's one camera: opened for the preview, recording into a take's file, and
// released. A released camera is finished (its file complete, its pipeline gone) by a flow of its
// own, so that whoever released it may go on, or go, meanwhile.
class CameraSlot
{
public:
    explicit CameraSlot(QObject* owner);
    ~CameraSlot();
    CameraSlot(const CameraSlot&) = delete;
    CameraSlot& operator=(const CameraSlot&) = delete;

    // The open camera, none while off or still opening.
    CameraController* controller() const { return m_controller.get(); }
    bool isOpening() const { return m_opening != nullptr; }

    // Opens the first camera of `directory`, releasing one that is open; false when there is
    // none. Throws what opening threw (the half-opened camera is released), and OwnerGone when
    // the owner went meanwhile.
    QCoro::Task<bool> open(CameraDirectory& directory);
    // Takes the open camera out and disposes it, within a bound; errors and time-outs are
    // swallowed.
    QCoro::Task<void> release();
    // Finishes every camera of the slot without waiting (the owner is going).
    void abandon();

private:
    QObject* m_owner;
    std::unique_ptr<CameraController> m_controller;
    // Being opened; becomes m_controller once initialised.
    std::unique_ptr<CameraController> m_opening;
};

// Disposes the camera within a bound (a running recording is finished first) and owns it until
// then.
QCoro::Task<void> finishCamera(std::unique_ptr<CameraController> camera);

} // namespace vorlen
