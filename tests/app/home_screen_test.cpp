// The home screen driven offscreen against the reference server.

#include "app_test_fixture.h"
#include "vorlen_client/app_router.h"
#include "vorlen_client/folders/create_folder_dialog.h"
#include "vorlen_client/folders/folder_tree.h"
#include "vorlen_client/folders/folder_tree_node.h"
#include "vorlen_client/folders/rename_folder_dialog.h"
#include "vorlen_client/framework/provider_container.h"
#include "vorlen_client/framework/router/router.h"
#include "vorlen_client/library/meetings_provider.h"
#include "vorlen_client/library/trash_folder.h"
#include "vorlen_client/meeting_list/meeting_list.h"
#include "vorlen_client/screens/home/audio_uploaded_dialog.h"
#include "vorlen_client/screens/home/home_screen.h"
#include "vorlen_client/screens/record_settings.h"
#include "vorlen_client/services/desktop/processing_notifier.h"
#include "vorlen_models/meeting.h"

#include <QAction>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTest>
#include <QTimer>
#include <httplib.h>
#include <limits>
#include <nlohmann/json.hpp>

namespace vorlen::test {
namespace {

using nlohmann::json;

// Signs a user in through a provider container and drives the HomeScreen its router shows, while
// the tests arrange and check data with HTTP calls of their own to the same server. A change is
// thus seen from two sides: in the list's data through shows(), and on the server through
// serverMeeting() or a plain call.
class HomeScreenTest : public AppTest
{
protected:
    HomeScreenTest() : m_container(makeContainer())
    {
        // The token is kept for the test's own requests, which run as the same user as the screen.
        m_token = signIn(*m_container, "home@example.test").toStdString();
    }
    // The container goes first, while m_token and everything in AppTest still exist.
    ~HomeScreenTest() override { m_container.reset(); }

    // The router is built on first use, at "/", so arrange server data before.
    HomeScreen& home()
    {
        // The current page is looked up anew on each call, so the home screen has to be the page
        // shown; a test that navigated away must return to it first.
        Router& router = m_container->read(appRouterProvider).router();
        router.view()->resize(1200, 800);
        router.view()->show();
        auto* screen = dynamic_cast<HomeScreen*>(router.currentPage());
        EXPECT_NE(screen, nullptr) << "at " << router.location().toStdString();
        return *screen;
    }
    Router& router() { return m_container->read(appRouterProvider).router(); }

    // Sends a request as the signed-in user and returns the parsed body. A status of 300 or more
    // is recorded as a failure together with the raw reply, but the test goes on.
    json call(const std::string& method, const std::string& path, const json& body = nullptr)
    {
        const auto reply = body.is_null() ? m_server.call(method, path, m_token)
                                          : m_server.call(method, path, m_token, body);
        EXPECT_LT(reply.status, 300) << method << ' ' << path << ": " << reply.raw;
        return reply.body;
    }
    // A listed meeting: processed to the end at once by the server's test hook.
    QString createMeeting(const std::string& name, const json& folderId = nullptr, bool finish = true)
    {
        const json meeting = call("POST", "/v1/meetings",
                                  {{"displayName", name},
                                   {"folderId", folderId},
                                   {"includeCamera", false},
                                   {"includeSystemAudio", false}});
        const std::string id = meeting["id"];
        // With finish false the meeting stays as it was created, which the tests of unfinished and
        // processing meetings build on.
        if (finish)
            call("POST", "/__test/process/" + id + "/complete", {{"status", "ready"}});
        return QString::fromStdString(id);
    }
    QString createFolder(const std::string& name)
    {
        return QString::fromStdString(
            call("POST", "/v1/folders", {{"name", name}, {"parentId", nullptr}})["id"]);
    }
    void uploadMicrophone(const QString& meetingId)
    {
        std::string wav =
            "RIFF\x24\x00\x00\x00WAVEfmt \x10\x00\x00\x00\x01\x00\x01\x00\x80\x3e\x00\x00\x00\x7d"
            "\x00\x00\x02\x00\x10\x00data\x00\x00\x00\x00";
        wav.resize(44);
        wav += std::string(320, '\0');
        httplib::MultipartFormDataItems items = {{"kind", "microphone", "", ""},
                                                 {"file", wav, "microphone.wav", "audio/wav"}};
        // A multipart form goes through the HTTP client directly, so the bearer token that call()
        // passes along has to be added here.
        const auto reply = m_server.client()->Post("/v1/meetings/" + meetingId.toStdString() + "/media",
                                                   {{"Authorization", "Bearer " + m_token}}, items);
        // No result means that no HTTP reply came at all, so this is checked before the status is
        // read.
        ASSERT_TRUE(reply);
        ASSERT_EQ(reply->status, 200) << reply->body;
    }

    // The names in the order of the list's data, so comparing them checks the order as well.
    QStringList shownNames()
    {
        QStringList names;
        for (const Meeting& meeting : home().meetingList()->data().meetings)
            names << meeting.displayName;
        return names;
    }
    bool shows(const QStringList& names)
    {
        return waitUntil([&] { return shownNames() == names; });
    }
    QString title() { return home().findChild<QLabel*>(QStringLiteral("listTitle"))->text(); }
    QString count() { return home().findChild<QLabel*>(QStringLiteral("listCount"))->text(); }
    // Asks the server instead of the screen, so that a match proves the change was saved and not
    // just displayed.
    json serverMeeting(const QString& id)
    {
        return m_server.call("GET", "/v1/meetings/" + id.toStdString(), m_token).body["meeting"];
    }
    // The getter runs on each poll and once more for the result, so it must have no side effects.
    // After a timeout the result is null and a failure is recorded; callers then stop with
    // ASSERT_NE before using the pointer.
    template <typename Dialog> Dialog* waitForDialog(const std::function<Dialog*()>& open)
    {
        EXPECT_TRUE(waitUntil([&] { return open() != nullptr; }));
        return open();
    }

    std::unique_ptr<ProviderContainer> m_container;
    std::string m_token;
};

// Takes one meeting through the whole cycle: trashed on the server, a cancelled deletion,
// restored, trashed again from the menu, and deleted for good. "Kept" stays beside it to show that
// the actions reach only their own row.
TEST_F(HomeScreenTest, ListsEverythingThenTheTrashWhichRestoresAndDeletesOnlyAfterConfirming)
{
    createMeeting("Kept");
    const QString trashed = createMeeting("Binned");
    // Done before home() builds the screen, so that the first fetch already leaves this meeting
    // out.
    call("DELETE", "/v1/meetings/" + trashed.toStdString());
    ASSERT_TRUE(shows({"Kept"}));
    EXPECT_EQ(title(), "All Meetings");
    EXPECT_EQ(count(), "1 meeting");

    home().selectFolder(trashFolderId());
    ASSERT_TRUE(shows({"Binned"}));
    EXPECT_EQ(title(), "Meetings");
    EXPECT_TRUE(home().meetingList()->data().isTrash);
    EXPECT_EQ(home().currentQuery().folderId, std::nullopt) << "the trash id never reaches the server";

    home().meetingList()->runMenuAction(0, QStringLiteral("delete"));
    QDialog* confirm = waitForDialog<QDialog>([&] { return home().meetingList()->openDialog(); });
    ASSERT_NE(confirm, nullptr);
    confirm->reject();
    EXPECT_EQ(shownNames(), QStringList{"Binned"});

    // A deletion set off by the cancel would leave no meeting on the server to restore.
    home().meetingList()->runMenuAction(0, QStringLiteral("restore"));
    ASSERT_TRUE(shows({})) << "cancelling deletes nothing";
    EXPECT_EQ(count(), "0 meetings");
    const DevServer::Reply restored = m_server.call("GET", "/v1/meetings/" + trashed.toStdString(), m_token);
    ASSERT_EQ(restored.status, 200) << restored.raw;
    EXPECT_FALSE(restored.body.at("meeting").contains("deletedAt")) << "back from the trash";

    home().selectFolder(std::nullopt);
    // Waits for the number of meetings only and then looks the row up by name, so the order of the
    // two does not matter here.
    ASSERT_TRUE(waitUntil([&] { return shownNames().size() == 2; }));
    const int row = shownNames().indexOf("Binned");
    home().meetingList()->runMenuAction(row, QStringLiteral("trash"));
    ASSERT_TRUE(shows({"Kept"})) << "moving to the trash asks nothing";
    // The trash is fetched by a provider of its own, which may answer later than the main list.
    // Waiting for its one entry means that the trash view selected next has current data.
    auto& trash = m_container->read(trashedMeetingsProvider);
    ASSERT_TRUE(waitUntil([&] { return trash.state().value && trash.state().value->size() == 1; }));

    home().selectFolder(trashFolderId());
    ASSERT_TRUE(shows({"Binned"}));
    home().meetingList()->runMenuAction(0, QStringLiteral("delete"));
    confirm = waitForDialog<QDialog>([&] { return home().meetingList()->openDialog(); });
    ASSERT_NE(confirm, nullptr);
    confirm->findChild<QPushButton*>(QStringLiteral("deleteMeetingConfirm"))->click();
    ASSERT_TRUE(shows({}));
    // An empty trash alone would also fit a restore, as above; the 404 shows that the server no
    // longer has the meeting.
    EXPECT_EQ(m_server.call("GET", "/v1/meetings/" + trashed.toStdString(), m_token).status, 404);
}

TEST_F(HomeScreenTest, RenamesAndMovesAMeetingOutOfItsFolder)
{
    const QString folder = createFolder("Projects");
    const QString meeting = createMeeting("Kickoff", folder.toStdString());
    // A meeting outside the folder: its absence from the next list shows that the selection
    // filters.
    createMeeting("Elsewhere");
    home().selectFolder(folder);
    ASSERT_TRUE(shows({"Kickoff"}));
    // The folder's name comes with the folder list, which may answer after the meetings.
    EXPECT_TRUE(waitUntil([&] { return title() == "Projects"; })) << title().toStdString();
    // Within a single folder the folder's name on each row would say nothing new; the end of the
    // test finds the flag set again for the list of everything.
    EXPECT_FALSE(home().meetingList()->data().showFolderName);

    home().meetingList()->runMenuAction(0, QStringLiteral("rename"));
    QDialog* dialog = waitForDialog<QDialog>([&] { return home().meetingList()->openDialog(); });
    ASSERT_NE(dialog, nullptr);
    // The spaces test the trimming: "  Launch  " has to reach both the list and the server as
    // "Launch".
    dialog->findChild<QLineEdit*>(QStringLiteral("renameMeetingField"))
        ->setText(QStringLiteral("  Launch  "));
    dialog->findChild<QPushButton*>(QStringLiteral("renameMeetingSave"))->click();
    ASSERT_TRUE(shows({"Launch"}));
    EXPECT_EQ(serverMeeting(meeting)["displayName"], "Launch");

    // This action takes the meeting out of its folder, so the folder's list empties and the
    // server's folderId becomes null. The meeting itself survives, as the list of everything shows
    // afterwards.
    home().meetingList()->runMenuAction(0, QStringLiteral("inbox"));
    ASSERT_TRUE(shows({}));
    EXPECT_TRUE(serverMeeting(meeting)["folderId"].is_null());
    home().selectFolder(std::nullopt);
    ASSERT_TRUE(waitUntil([&] { return shownNames().contains("Launch"); }));
    EXPECT_TRUE(home().meetingList()->data().showFolderName);
}

TEST_F(HomeScreenTest, CreatesRenamesAndDeletesFoldersLeavingADeletedSelection)
{
    FolderTree* tree = home().folderTree();
    ASSERT_TRUE(waitUntil([&] { return tree->isVisible(); }));
    // ASSERT_NE leaves only this lambda, not the test; a folder that was not created then shows up
    // in the wait for both ids below.
    auto create = [&](const QString& name) {
        tree->createFolder();
        auto* dialog = waitForDialog<CreateFolderDialog>([&] { return tree->openCreateFolderDialog(); });
        ASSERT_NE(dialog, nullptr);
        dialog->nameField()->setText(name);
        dialog->submit();
    };
    // Searches the folders the tree holds at the moment of the call. No value means either not
    // there yet or gone already, so the same lookup serves the waits for creation and for
    // deletion.
    auto folderId = [&](const QString& name) -> std::optional<QString> {
        for (const Folder& folder : tree->folders()) {
            if (folder.name == name)
                return folder.id;
        }
        return std::nullopt;
    };
    create(QStringLiteral("Alpha"));
    create(QStringLiteral("Beta"));
    ASSERT_TRUE(waitUntil([&] { return folderId("Alpha") && folderId("Beta"); }));

    // The id is kept because the name it was found under is about to change: after the rename,
    // folderId("Alpha") finds nothing, while this id still selects, and later deletes, the folder
    // called "Work".
    const QString alpha = *folderId("Alpha");
    home().selectFolder(alpha);
    ASSERT_TRUE(waitUntil([&] { return title() == "Alpha"; }));
    tree->renameFolder(alpha);
    auto* rename = waitForDialog<RenameFolderDialog>([&] { return tree->openRenameFolderDialog(); });
    ASSERT_NE(rename, nullptr);
    rename->nameField()->setText(QStringLiteral("Work"));
    rename->saveButton()->click();
    ASSERT_TRUE(waitUntil([&] { return title() == "Work"; }));

    // Goes the way of a user: finds the folder's row, opens its menu and triggers the entry by its
    // English text. An id without a row is recorded as a failure, so a missing row cannot pass for
    // a deletion.
    auto deleteFromMenu = [&](const QString& id) {
        for (FolderTreeNode* node : tree->findChildren<FolderTreeNode*>()) {
            if (node->folder().id != id)
                continue;
            QMenu* menu = node->openMenu();
            for (QAction* action : menu->actions()) {
                if (action->text() == QStringLiteral("Delete"))
                    action->trigger();
            }
            menu->close();
            return;
        }
        ADD_FAILURE() << "no row for " << id.toStdString();
    };
    deleteFromMenu(*folderId("Beta"));
    ASSERT_TRUE(waitUntil([&] { return !folderId("Beta"); }));
    EXPECT_EQ(home().selectedFolderId(), alpha) << "deleting another folder keeps the selection";

    // Now the selected folder itself goes, so the selection has to fall back to none and the title
    // with it.
    deleteFromMenu(alpha);
    ASSERT_TRUE(waitUntil([&] { return !folderId("Work"); }));
    EXPECT_EQ(home().selectedFolderId(), std::nullopt);
    ASSERT_TRUE(waitUntil([&] { return title() == "All Meetings"; }));
}

// One way of opening a meeting whose recording was never finished: whether audio is on the server,
// which button answers the question, and whether the user ends up at the recorder.
struct OpenRecordingCase
{
    const char* name;
    bool uploaded;
    const char* answer; // button of the question, or null when none is expected
    bool toRecorder;
};

// WithParamInterface adds just the parameter. TestWithParam would bring in a second
// ::testing::Test base beside the one of the fixture.
class OpenRecordingMeeting : public HomeScreenTest, public ::testing::WithParamInterface<OpenRecordingCase>
{};

TEST_P(OpenRecordingMeeting, ResumesTheRecorderOrProcessesUploadedAudio)
{
    const QString id = createMeeting("Unfinished", nullptr, false);
    if (GetParam().uploaded)
        uploadMicrophone(id);
    // Built by hand with no more than an id and a status, so whether audio exists is not something
    // this object can tell the screen.
    Meeting meeting;
    meeting.id = id;
    meeting.status = MeetingStatus::recording;
    // No poll ends the watch while the test looks.
    ProcessingNotifier& notifier = m_container->read(processingNotifierProvider);
    notifier.setPollInterval(std::numeric_limits<int>::max());
    HomeScreen& screen = home();
    screen.openMeeting(meeting);

    // With a null answer nothing is clicked, so the recorder's location has to be reached without
    // the question.
    if (GetParam().answer) {
        ASSERT_TRUE(waitUntil([&] { return screen.audioUploadedDialog() != nullptr; }));
        screen.audioUploadedDialog()
            ->findChild<QPushButton*>(QString::fromLatin1(GetParam().answer))
            ->click();
    }
    const QString recorder = QStringLiteral("/record/") + id;
    if (GetParam().toRecorder) {
        ASSERT_TRUE(waitUntil([&] { return router().location() == recorder; }));
    } else {
        // Compares with "recording" instead of expecting one exact status, because processing may
        // have got further by the time the server is asked.
        ASSERT_TRUE(waitUntil([&] { return serverMeeting(id)["status"] != "recording"; }));
        EXPECT_EQ(router().location(), "/");
        // The user hears when the meeting is processed.
        EXPECT_TRUE(waitUntil([&] { return notifier.isWatching(id); }));
    }
}

// Without audio the recorder opens directly. With audio the button decides: openRecorderButton
// leads to "/record/" and the id, while processNowButton starts the processing and leaves the user
// at "/".
INSTANTIATE_TEST_SUITE_P(Cases, OpenRecordingMeeting,
                         ::testing::Values(OpenRecordingCase{"NoAudio", false, nullptr, true},
                                           OpenRecordingCase{"OpenRecorder", true, "openRecorderButton",
                                                             true},
                                           OpenRecordingCase{"ProcessNow", true, "processNowButton", false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(HomeScreenTest, OpensAFinishedMeetingForReview)
{
    const QString id = createMeeting("Done");
    ASSERT_TRUE(shows({"Done"}));
    // Passes on the meeting as the list loaded it, so the finished status that leads to the review
    // page comes from the server.
    home().openMeeting(home().meetingList()->data().meetings.first());
    ASSERT_TRUE(waitUntil([&] { return router().location() == QStringLiteral("/review/") + id; }));
}

TEST_F(HomeScreenTest, StartingAMeetingTakesTheSelectedFolderButNotTheTrash)
{
    const QString folder = createFolder("Team");
    // Three selections in a row on one router: a folder passes its own id on, while the trash and
    // no selection both give no folder. The trash id must not end up in the settings, since it
    // stands for no folder that could hold a new meeting.
    for (const auto& [selection, expected] :
         std::vector<std::pair<std::optional<QString>, std::optional<QString>>>{
             {folder, folder}, {trashFolderId(), std::nullopt}, {std::nullopt, std::nullopt}}) {
        home().selectFolder(selection);
        home().startRecord();
        // Checked without a wait, so startRecord() has to navigate before it returns.
        ASSERT_EQ(router().location(), "/record");
        // The settings travel as the route's extra in a std::any; the cast throws unless the type
        // is exactly RecordSettings.
        const auto settings = std::any_cast<RecordSettings>(router().currentExtra());
        EXPECT_EQ(settings.folderId, expected);
        EXPECT_EQ(settings.meetingName, "Untitled meeting");
        EXPECT_FALSE(settings.includeCamera);
        EXPECT_FALSE(settings.includeSystemAudio);
        // Back to the home screen, which home() needs at the start of the next round.
        router().pop();
    }
}

TEST_F(HomeScreenTest, PollsWhileAMeetingIsProcessingWithoutASpinnerAndStopsAfter)
{
    json processing = {{"id", "p1"},
                       {"displayName", "Crunching"},
                       {"folderId", nullptr},
                       {"title", ""},
                       {"start", 0},
                       {"durationMs", 60000},
                       {"language", "en"},
                       {"status", "processing"},
                       {"categoryTopics", json::array()},
                       {"createdAt", 0},
                       {"updatedAt", 0}};
    // Replaces the server's answer for the list itself, as the anchored pattern does not match the
    // path of a single meeting. It stays in force through all the refetches below until the DELETE
    // removes it, so the meeting never finishes by itself.
    m_server.call("POST", "/__test/faults", {},
                  json{{"method", "GET"},
                       {"path", "^/v1/meetings$"},
                       {"status", 200},
                       {"body", json::array({processing})},
                       {"count", -1}});
    HomeScreen& screen = home();
    // Shortens the screen's own poll, so that several rounds fit into the wait.
    screen.pollTimer()->setInterval(100);
    ASSERT_TRUE(shows({"Crunching"}));

    // The list is one page of a stacked widget, so any other current page means that the list was
    // replaced, by a spinner for instance.
    auto* pane = screen.meetingList()->parentWidget();
    auto* stack = qobject_cast<QStackedWidget*>(pane);
    ASSERT_NE(stack, nullptr);
    MeetingsEntry* entry = m_container->read(meetingsProvider).peek(screen.currentQuery());
    ASSERT_NE(entry, nullptr);
    int refetches = 0;
    bool spinnerShown = false;
    // Counts the changes of the entry behind the screen's query, not the requests themselves. The
    // flag is sticky: a single change with another page in front fails the test, even when the
    // list is back at the end.
    QObject::connect(entry, &ProviderNode::changed, &screen, [&] {
        ++refetches;
        spinnerShown = spinnerShown || stack->currentWidget() != screen.meetingList();
    });
    ASSERT_TRUE(waitUntil([&] { return refetches >= 4; }));
    EXPECT_FALSE(spinnerShown);

    // The user has no meetings of their own, so the server's real answer is an empty list and
    // nothing is left to wait for.
    m_server.call("DELETE", "/__test/faults");
    ASSERT_TRUE(shows({}));
    // A fetch still under way would change the entry after the count was taken and look like
    // another poll.
    ASSERT_TRUE(waitUntil([&] { return !entry->state().isLoading(); }));
    // Each tick of the poll decides whether to refetch before the spy hears of it.
    const int settled = refetches;
    // The timer may go on ticking; it is the refetches that must stop. Waiting for five ticks, not
    // for a length of time, proves that the poll had its chances and passed them up.
    QSignalSpy ticks(screen.pollTimer(), &QTimer::timeout);
    ASSERT_TRUE(waitUntil([&] { return ticks.count() >= 5; }));
    EXPECT_EQ(refetches, settled) << "nothing processing: no more refetches";
}

TEST_F(HomeScreenTest, AFailedRefetchWhileProcessingShowsTheFailureKeepsPollingAndRecovers)
{
    const QString id = createMeeting("Crunching", nullptr, false);
    uploadMicrophone(id);
    // Held before processing is asked for; the other way round the server could finish the meeting
    // before the screen ever saw it processing.
    call("POST", "/__test/processing", {{"held", true}});
    call("POST", "/v1/meetings/" + id.toStdString() + "/process");
    HomeScreen& screen = home();
    ASSERT_TRUE(shows({"Crunching"}));
    MeetingsEntry* entry = m_container->read(meetingsProvider).peek(screen.currentQuery());
    ASSERT_NE(entry, nullptr);
    bool failureShown = false;
    // An error may last only until the next good answer, so it is noted as it happens instead of
    // being looked for later.
    QObject::connect(entry, &ProviderNode::changed, &screen,
                     [&] { failureShown = failureShown || entry->state().hasError(); });

    // A blip: the next refetch fails.
    call("POST", "/__test/faults",
         {{"method", "GET"}, {"path", "^/v1/meetings$"}, {"status", 503}, {"count", 1}});
    // Shortened last, with the listener and the fault in place, so that the failing refetch cannot
    // slip by unseen.
    screen.pollTimer()->setInterval(50);
    ASSERT_TRUE(waitUntil([&] { return failureShown; }));

    // Finished only after the failure was seen, so the ready status can come only from a later
    // refetch: the poll has to outlive the error.
    call("POST", "/__test/process/" + id.toStdString() + "/complete", {{"status", "ready"}});
    ASSERT_TRUE(waitUntil([&] {
        const QList<Meeting>& meetings = screen.meetingList()->data().meetings;
        return meetings.size() == 1 && meetings.first().status == MeetingStatus::ready;
    })) << "the next good answer shows the finished meeting";
}

} // namespace
} // namespace vorlen::test
