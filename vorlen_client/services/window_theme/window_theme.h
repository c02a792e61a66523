#pragma once

#include "vorlen_client/theme/theme_mode.h"

#include <QCoro/QCoroFwd>
#include <QString>

namespace vorlen {

class BinaryMessenger;

// Tells the host program which look the window should have, over "vorlen/window_theme".
class WindowTheme
{
public:
    static const QString kChannelName;

    // Calls "applyTheme" with {"brightness": "light"} for the light mode and "dark" otherwise.
    // Never throws: when the host's service fails or is missing, the window keeps its look and
    // the app carries on. The task may be dropped; it finishes on its own.
    static QCoro::Task<void> apply(BinaryMessenger& messenger, ThemeMode mode);
};

} // namespace vorlen
