#pragma once

#include <QString>
#include <optional>
#include <tuple>

namespace vorlen {

// The key of one meeting's bundle; `locale` is the language wanted for translated parts.
struct MeetingBundleQuery
{
    QString meetingId;
    std::optional<QString> locale;

    friend bool operator==(const MeetingBundleQuery&, const MeetingBundleQuery&) = default;
    friend bool operator<(const MeetingBundleQuery& a, const MeetingBundleQuery& b)
    {
        return std::tie(a.meetingId, a.locale) < std::tie(b.meetingId, b.locale);
    }
};

} // namespace vorlen
