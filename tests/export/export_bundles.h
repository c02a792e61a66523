#pragma once

#include "vorlen_models/meeting_bundle.h"

#include <QString>
#include <initializer_list>

namespace vorlen::test {

struct SegmentLine
{
    const char* speakerId;
    qint64 startMs;
    qint64 endMs;
    QString text;
};

// A ready meeting with a transcript of these segments, each speaker labelled "Speaker <id>",
// and a summary with one item in each list.
MeetingBundle exportBundle(const QString& title, std::initializer_list<SegmentLine> segments);

} // namespace vorlen::test
