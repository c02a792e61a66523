#pragma once

#include <QString>
#include <stdexcept>

namespace vorlen {

// A failure of the camera facility. A failure caused by missing access rights (the device node
// cannot be opened for this user) says "permission" in its message.
class CameraError : public std::runtime_error
{
public:
    explicit CameraError(const QString& message);
    QString message() const;
};

} // namespace vorlen
