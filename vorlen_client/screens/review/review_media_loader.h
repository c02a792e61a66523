#pragma once

#include <QCoroTask>

class QObject;

namespace vorlen {

class MeetingPlaybackController;
class ReviewScreenState;
class VorlenApiClient;
struct MeetingBundle;

// Downloads the shown meeting's microphone and webcam recordings and opens them in the
// controller, or gives it a timeline from the meeting's length when there are none. A download
// that ends after the screen went, moved to another meeting or started a newer load is dropped.
// A failure opens the timeline alone and shows its text under the playback bar.
QCoro::Task<void> loadReviewMedia(QObject* screen, ReviewScreenState& state,
                                  MeetingPlaybackController& playback, VorlenApiClient& api,
                                  MeetingBundle bundle);

} // namespace vorlen
