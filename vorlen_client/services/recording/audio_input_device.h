#pragma once

#include <QString>
#include <nlohmann/json_fwd.hpp>

namespace vorlen {

// One audio input as the microphone recorder describes it: `id` selects it, `label` is shown
// (and may be blank).
struct AudioInputDevice
{
    QString id;
    QString label;

    static AudioInputDevice fromJson(const nlohmann::ordered_json& json);
    nlohmann::ordered_json toJson() const;

    friend bool operator==(const AudioInputDevice&, const AudioInputDevice&) = default;
};

} // namespace vorlen
