#pragma once

#include <QObject>

namespace vorlen {

// Base of every provider: one signal that listeners (screens, other providers) connect to.
// Templates cannot be Q_OBJECTs, so the typed providers derive from this.
class ProviderNode : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

signals:
    void changed();
};

} // namespace vorlen
