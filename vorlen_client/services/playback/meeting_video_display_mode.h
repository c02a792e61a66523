#pragma once

namespace vorlen {

// How the review screen shows a meeting's video: in the page, as the page's title bar alone, or
// floating over the page.
enum class MeetingVideoDisplayMode { inline_, collapsed, pictureInPicture };

} // namespace vorlen
