/*
 * Lists cameras as id and label pairs and makes a controller for a chosen one; the list arrives
 * asynchronously, while the controller is returned at once and owned by the caller.
 */
#pragma once

#include <QCoro/QCoroFwd>
#include <QList>
#include <QString>
#include <memory>

namespace vorlen {

class CameraController;

struct CameraDescription
{
    QString id;
    QString label;

    friend bool operator==(const CameraDescription&, const CameraDescription&) = default;
};

// The cameras this computer offers and controllers for them.
class CameraDirectory
{
public:
    virtual ~CameraDirectory() = default;
    virtual QCoro::Task<QList<CameraDescription>> availableCameras() = 0;
    virtual std::unique_ptr<CameraController> createController(const CameraDescription& camera) = 0;
};

} // namespace vorlen
