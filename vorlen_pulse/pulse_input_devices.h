#pragma once

#include <QList>
#include <QString>

namespace vorlen {

struct PulseInputDevice
{
    QString name;
    QString description;
};

// The sound server's inputs (monitors of outputs left out), its default input first; empty when no
// server answers within a second.
QList<PulseInputDevice> pulseInputDevices();

} // namespace vorlen
