#pragma once

#include "vorlen_client/framework/async_provider.h"
#include "vorlen_client/framework/provider_container.h"
#include "vorlen_client/framework/provider_family.h"
#include "vorlen_client/library/meeting_bundle_query.h"
#include "vorlen_client/library/meetings_query.h"
#include "vorlen_models/folder.h"
#include "vorlen_models/google_status.h"
#include "vorlen_models/meeting.h"
#include "vorlen_models/meeting_bundle.h"

#include <QList>
#include <memory>

namespace vorlen {

using MeetingsEntry = AsyncProvider<QList<Meeting>>;
using MeetingsFamily = ProviderFamily<MeetingsQuery, MeetingsEntry>;
using MeetingBundleEntry = AsyncProvider<MeetingBundle>;
using MeetingBundleFamily = ProviderFamily<MeetingBundleQuery, MeetingBundleEntry>;

// Factories of the shared meeting data; each computation watches the session token and
// fetches through the current API client.
std::unique_ptr<MeetingsFamily> createMeetingsFamily(ProviderContainer& container);
std::unique_ptr<AsyncProvider<QList<Meeting>>> createTrashedMeetingsProvider(ProviderContainer& container);
std::unique_ptr<AsyncProvider<QList<Folder>>> createFoldersProvider(ProviderContainer& container);
std::unique_ptr<MeetingBundleFamily> createMeetingBundleFamily(ProviderContainer& container);
std::unique_ptr<AsyncProvider<GoogleStatus>> createGoogleStatusProvider(ProviderContainer& container);

// One list per query, holding only the meetings worth listing, in the server's order.
// Entries are kept for the whole run: a query used once holds its last result.
inline const ProviderDefinition<MeetingsFamily> meetingsProvider{&createMeetingsFamily};
// Everything in the trash, unfiltered: what the trash count counts.
inline const ProviderDefinition<AsyncProvider<QList<Meeting>>> trashedMeetingsProvider{
    &createTrashedMeetingsProvider};
inline const ProviderDefinition<AsyncProvider<QList<Folder>>> foldersProvider{&createFoldersProvider};
// One meeting's bundle per meeting and locale; entries are kept for the whole run.
inline const ProviderDefinition<MeetingBundleFamily> meetingBundleProvider{&createMeetingBundleFamily};
inline const ProviderDefinition<AsyncProvider<GoogleStatus>> googleStatusProvider{
    &createGoogleStatusProvider};

// Marks every meetingsProvider entry stale; each refetches while showing its previous list.
void invalidateAllMeetings(ProviderContainer& container);

} // namespace vorlen
