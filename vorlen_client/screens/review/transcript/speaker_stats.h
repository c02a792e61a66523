#pragma once

#include "vorlen_client/models/meeting_speaker_info.h"

#include <QList>
#include <QString>
#include <QtGlobal>
#include <utility>

namespace vorlen {

struct Transcript;

// The transcript's speakers in order of first appearance, named by the transcript's names where
// it has one and by the label of their first segment otherwise.
QList<MeetingSpeakerInfo> speakersFromTranscript(const Transcript& transcript);

// Each speaker's share of the summed segment lengths, in percent, unrounded, speakers in order
// of first appearance. Empty when the lengths add up to nothing.
QList<std::pair<QString, double>> speakerTalkPercentages(const Transcript& transcript);

// "m:ss" with unpadded minutes: 0:05, 1:05, 75:00.
QString formatSegmentTime(qint64 ms);

} // namespace vorlen
