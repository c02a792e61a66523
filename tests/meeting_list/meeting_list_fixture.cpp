/*
 * Builds the meetings and folders that the meeting list tests share and makes the app's fonts
 * available to them. The values are fixed, so texts and heights can be compared exactly. A test
 * environment registered during static initialisation loads the fonts before the first test runs,
 * and tests may ask for them again at no cost.
 */
#include "meeting_list_fixture.h"

#include "vorlen_client/resources/vorlen_fonts.h"

#include <QDateTime>
#include <gtest/gtest.h>

namespace vorlen::test {

Meeting makeMeeting(const QString& id, const QString& name)
{
    Meeting meeting;
    meeting.id = id;
    // An empty name is replaced, for example by "Meeting m" for the id "m". A test that needs a
    // nameless meeting has to clear displayName afterwards.
    meeting.displayName = name.isEmpty() ? QStringLiteral("Meeting %1").arg(id) : name;
    meeting.title = QStringLiteral("Untitled meeting");
    meeting.start = QDateTime(QDate(2026, 3, 3), QTime(15, 7)).toMSecsSinceEpoch();
    meeting.durationMs = 90'000;
    meeting.language = QStringLiteral("sv");
    meeting.status = MeetingStatus::ready;
    meeting.createdAt = meeting.start;
    meeting.updatedAt = meeting.start;
    return meeting;
}

QList<Meeting> makeMeetings(int count)
{
    QList<Meeting> meetings;
    meetings.reserve(count);
    for (int i = 0; i < count; ++i) {
        // The id is the index as text, so tests can tell from "1" that the second meeting was
        // meant.
        Meeting meeting = makeMeeting(QString::number(i));
        // Some variety, so that rows differ in height.
        if (i % 3 == 1)
            meeting.categoryTopics = {QStringLiteral("Budget"), QStringLiteral("Hiring")};
        // The conditions overlap: meeting 7 has both topics and this title, and meeting 10 has
        // topics and is processing.
        if (i % 5 == 2)
            meeting.title = QStringLiteral("Quarterly planning with the whole team and guests");
        if (i % 7 == 3)
            meeting.status = MeetingStatus::processing;
        meetings.append(meeting);
    }
    return meetings;
}

Folder makeFolder(const QString& id, const QString& name)
{
    Folder folder;
    folder.id = id;
    folder.name = name;
    return folder;
}

void useVorlenFonts()
{
    // A local static is initialised once, so later calls do nothing.
    static const bool registered = registerVorlenFonts();
    (void)registered;
}

namespace {

// Cards remember their fonts' metrics on first use: the app's fonts must be there before any
// test measures a card, whichever runs first.
class VorlenFontsEnvironment : public ::testing::Environment
{
public:
    void SetUp() override { useVorlenFonts(); }
};

// GoogleTest takes ownership of the environment and deletes it. The variable exists only to make
// the call run before main.
[[maybe_unused]] ::testing::Environment* const kFonts =
    ::testing::AddGlobalTestEnvironment(new VorlenFontsEnvironment);

} // namespace

} // namespace vorlen::test
