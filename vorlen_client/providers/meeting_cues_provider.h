#pragma once

#include "vorlen_client/framework/provider_container.h"
#include "vorlen_client/framework/provider_family.h"
#include "vorlen_client/providers/meeting_cues_controller.h"

#include <memory>

namespace vorlen {

// One cue controller per meeting id, discarded when nothing watches it; watching again loads
// afresh.
using MeetingCuesFamily = ProviderFamily<QString, MeetingCuesController>;

std::unique_ptr<MeetingCuesFamily>
createMeetingCuesFamily(ProviderContainer& container, MeetingCuesController::SettingsFactory settings = {});

inline const ProviderDefinition<MeetingCuesFamily> meetingCuesProvider{
    [](ProviderContainer& container) { return createMeetingCuesFamily(container); }};

} // namespace vorlen
