/*
 * Reads plan and usage figures from a JSON object: fromJson() hands the document to readDocument()
 * with readAccountUsage() as the rule for its fields.
 */
#include "vorlen_models/account_usage.h"

#include "vorlen_models/internal/json_reader.h"

namespace vorlen {

namespace {

AccountUsage readAccountUsage(const JsonReader& reader)
{
    AccountUsage usage;
    usage.recordingMinutesUsed = reader.usageInteger("recordingMinutesUsed");
    usage.aiRequestsUsed = reader.usageInteger("aiRequestsUsed");
    usage.recordingMinutesLimit = reader.usageInteger("recordingMinutesLimit");
    usage.aiRequestsLimit = reader.usageInteger("aiRequestsLimit");
    usage.subaccountLimit = reader.usageInteger("subaccountLimit");
    usage.subaccountCount = reader.usageInteger("subaccountCount");
    usage.planName = reader.optionalString("planName");
    // Unused, but still has to be a text when present.
    reader.optionalString("planSlug");
    return usage;
}

} // namespace

// A missing name and one made only of spaces are treated alike: "  Pro " gives "Pro", while "   "
// trims to nothing and gives "Free". planName itself keeps the text as read.
QString AccountUsage::displayPlanName() const
{
    const QString name = planName.value_or(QString()).trimmed();
    return name.isEmpty() ? QStringLiteral("Free") : name;
}

AccountUsage AccountUsage::fromJson(const nlohmann::ordered_json& json, const QString& path)
{
    return readDocument(json, path, readAccountUsage);
}

} // namespace vorlen
