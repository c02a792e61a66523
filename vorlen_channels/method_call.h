#pragma once

#include <QString>
#include <QVariant>

namespace vorlen {

// What a caller sends over a method channel: the method's name and its arguments
// (any value the codec carries; an invalid QVariant means no arguments).
struct MethodCall
{
    QString method;
    QVariant arguments;
};

} // namespace vorlen
