#pragma once

#include <QObject>

namespace vorlen {

// A one-signal object that coroutines can await while another coroutine opens it.
class SignalGate : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    void open() { emit opened(); }

signals:
    void opened();
};

} // namespace vorlen
