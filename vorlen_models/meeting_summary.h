#pragma once

#include "vorlen_models/calendar_event_draft.h"
#include "vorlen_models/follow_up_item.h"

#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringList>
#include <nlohmann/json_fwd.hpp>

namespace vorlen {

// The summary of a meeting. Its text lists are read leniently: every element of an array is
// turned into its text (1 -> "1", true -> "true", null -> "null"); any other value gives none.
struct MeetingSummary
{
    QString title;
    QString overview;
    QStringList keyPoints;
    // An item's index is the action index of its calendar event request.
    QStringList actionItems;
    QStringList decisions;
    QStringList topics;
    QStringList participants;
    QList<FollowUpItem> followUps;
    QList<CalendarEventDraft> calendarEvents;

    static MeetingSummary fromJson(const nlohmann::ordered_json& json, const QString& path = {});
    // The same reading from JSON text, with simdjson: the same rules and errors, and
    // JsonSyntaxError when the text is malformed or nests deeper than MaxJsonDepth.
    static MeetingSummary fromJsonBytes(QByteArrayView json, const QString& path = {});
    nlohmann::ordered_json toJson() const;

    friend bool operator==(const MeetingSummary&, const MeetingSummary&) = default;
};

} // namespace vorlen
