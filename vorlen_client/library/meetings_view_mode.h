#pragma once

namespace vorlen {

// How a meeting list is presented.
enum class MeetingsViewMode { list, grid };

} // namespace vorlen
