#pragma once

#include "vorlen_models/folder.h"
#include "vorlen_models/meeting.h"

#include <QList>
#include <QString>

namespace vorlen::test {

// A meeting as the server would list it, ready, with a name and no topics.
Meeting makeMeeting(const QString& id, const QString& name = {});
QList<Meeting> makeMeetings(int count);
Folder makeFolder(const QString& id, const QString& name);

// The app's fonts, once per test program.
void useVorlenFonts();

} // namespace vorlen::test
