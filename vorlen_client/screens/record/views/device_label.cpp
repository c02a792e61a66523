/*
 * Picks the name shown for an audio input, so that a blank label still gives the person something
 * readable.
 */
#include "vorlen_client/screens/record/views/device_label.h"

#include "vorlen_client/l10n/vorlen_l10n.h"
#include "vorlen_client/services/recording/audio_input_device.h"

namespace vorlen {

QString deviceLabel(const AudioInputDevice& device)
{
    const QString label = device.label.trimmed();
    return label.isEmpty() ? l10n().defaultMicrophone() : label;
}

} // namespace vorlen
