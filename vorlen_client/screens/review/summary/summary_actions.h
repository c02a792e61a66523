#pragma once

#include "vorlen_client/library/meeting_bundle_query.h"
#include "vorlen_client/screens/review/summary/calendar_editor_entry.h"

#include <QCoroFwd>
#include <QString>

class QObject;

namespace vorlen {

class ProviderContainer;

// Puts the text on the system clipboard and says "Copied to clipboard" in the message bar.
void copyTextToClipboard(ProviderContainer& container, const QString& text);

// Adds one action item of the meeting to the user's Google calendar: refuses with the connect
// hint unless the Google status (read once, not awaited) says connected; opens the editor with
// the item's text; sends the confirmed event; marks the query's bundle stale; reports the
// result. Failures show their text in the message bar. Bound to `owner`: once it is gone nothing
// more is shown (the bundle is still marked stale after a request that went out). Never fails.
QCoro::Task<void> addActionToCalendar(ProviderContainer& container, QObject* owner, MeetingBundleQuery query,
                                      int actionIndex, QString actionText, CalendarEditorEntry editor);

} // namespace vorlen
