#pragma once

#include "vorlen_models/meeting_summary.h"

#include <QString>
#include <nlohmann/json_fwd.hpp>

namespace vorlen {

// A meeting summary translated into `locale`.
struct TranslatedSummary
{
    QString locale;
    MeetingSummary summary;
    QString sourceLanguage;

    static TranslatedSummary fromJson(const nlohmann::ordered_json& json, const QString& path = {});
    nlohmann::ordered_json toJson() const;

    friend bool operator==(const TranslatedSummary&, const TranslatedSummary&) = default;
};

} // namespace vorlen
