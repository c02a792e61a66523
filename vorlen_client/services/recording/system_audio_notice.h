#pragma once

#include <QString>
#include <QtGlobal>

namespace vorlen {

// What the system-audio service went through and recovered from while it captures; the file goes on.
struct SystemAudioNotice
{
    enum class Kind {
        switched,    // the default output changed: `output` is recorded now
        interrupted, // the sound server went away; the capture waits for it
        resumed,     // audio flows again after `gapMs` that are not in the file
    };
    Kind kind = Kind::switched;
    QString output;
    qint64 gapMs = 0;

    friend bool operator==(const SystemAudioNotice&, const SystemAudioNotice&) = default;
};

} // namespace vorlen
