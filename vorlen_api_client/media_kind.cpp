/*
 * Maps each recording kind to its wire name; a value outside the enum is answered with
 * "microphone".
 */
#include "vorlen_api_client/media_kind.h"

namespace vorlen {

QString mediaKindName(MediaKind kind)
{
    switch (kind) {
    case MediaKind::microphone:
        return QStringLiteral("microphone");
    case MediaKind::system:
        return QStringLiteral("system");
    case MediaKind::webcam:
        return QStringLiteral("webcam");
    }
    return QStringLiteral("microphone");
}

} // namespace vorlen
