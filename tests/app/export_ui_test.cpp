// Exports as a person starts them: the review's Export menu, a meeting's menu in the library and
// a folder's menu, with the file and directory questions answered by the test.

#include "app_test_fixture.h"
#include "qt_printers.h"
#include "vorlen_client/app_router.h"
#include "vorlen_client/export/ui/export_choices.h"
#include "vorlen_client/export/ui/folder_export_dialog.h"
#include "vorlen_client/folders/folder_tree.h"
#include "vorlen_client/folders/folder_tree_node.h"
#include "vorlen_client/framework/owned_task.h"
#include "vorlen_client/framework/provider_container.h"
#include "vorlen_client/framework/router/router.h"
#include "vorlen_client/meeting_list/meeting_list.h"
#include "vorlen_client/providers/message_bar.h"
#include "vorlen_client/screens/home/home_screen.h"
#include "vorlen_client/screens/review/review_screen.h"
#include "vorlen_client/screens/review/review_screen_state.h"
#include "vorlen_client/widgets/icon_button.h"
#include "vorlen_models/folder.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>
#include <nlohmann/json.hpp>

namespace vorlen::test {
namespace {

using nlohmann::json;

// Stands in for a file dialog that answers at once. The path is a by-value parameter and so lives
// in the coroutine frame; nullopt is a dismissed question.
QCoro::Task<std::optional<QString>> answerWith(std::optional<QString> path)
{
    co_return path;
}

// Gives a null string if the file cannot be opened, so the checks on its content fail. Decoding as
// UTF-8 suits the text formats; for a PDF only the leading characters are compared.
QString readFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

// Searches the menu's own actions and does not go down into submenus, so an entry of a submenu
// needs that submenu passed in. Returns null if there is none of that name.
QAction* actionNamed(QMenu* menu, const QString& name)
{
    for (QAction* action : menu->actions())
        if (action->objectName() == name)
            return action;
    return nullptr;
}

// A signed-in container whose export questions are answered by the test, with each request
// appended to m_asked. File questions take m_answer, so a test sets it before triggering an
// export; directory questions get m_out.
class ExportUiTest : public AppTest
{
protected:
    ExportUiTest() : m_container(makeContainer())
    {
        // The remembered folder goes to this test's settings, never the user's or another test's.
        m_container->overrideWith(exportChoicesProvider, [path = settingsPath()](ProviderContainer&) {
            auto* settings = new QSettings(path, QSettings::IniFormat);
            auto choices = std::make_unique<ExportChoices>(settings);
            settings->setParent(choices.get());
            return choices;
        });
        m_token = signIn(*m_container, "export-ui@example.test").toStdString();
        ExportChoices& choices = m_container->read(exportChoicesProvider);
        // The lambda reads m_answer when the question is asked, so one test can give a different
        // answer for each export.
        choices.setFileChooser([this](QWidget*, ExportPathRequest request) {
            m_asked.append(request);
            return answerWith(m_answer);
        });
        choices.setDirectoryChooser([this](QWidget*, ExportPathRequest request) {
            m_asked.append(request);
            return answerWith(m_out.path());
        });
    }
    // The choosers held in the container capture this and use m_asked, m_answer and m_out. As
    // m_container is declared before those, it would otherwise be destroyed after them.
    ~ExportUiTest() override { m_container.reset(); }

    Router& router() { return m_container->read(appRouterProvider).router(); }
    // Calls the server as the signed-in user. A null body sends the request without one. A status
    // of 300 or more records a failure but does not stop the test, and the parsed reply is
    // returned either way.
    json call(const std::string& method, const std::string& path, const json& body = nullptr)
    {
        const auto reply = body.is_null() ? m_server.call(method, path, m_token)
                                          : m_server.call(method, path, m_token, body);
        EXPECT_LT(reply.status, 300) << method << ' ' << path << ": " << reply.raw;
        return reply.body;
    }
    // Creates a meeting and then has the server's test route complete it as ready, since no
    // recording is uploaded here. Without a folderId the field is still sent, as JSON null.
    QString readyMeeting(const std::string& name, const json& folderId = nullptr)
    {
        const json meeting = call("POST", "/v1/meetings",
                                  {{"displayName", name},
                                   {"folderId", folderId},
                                   {"includeCamera", false},
                                   {"includeSystemAudio", false}});
        const std::string id = meeting["id"].get<std::string>();
        call("POST", "/__test/process/" + id + "/complete", {{"status", "ready"}});
        return QString::fromStdString(id);
    }
    // Pushes the review of a meeting on top of the current page and waits, with the event loop
    // running, for its body to reach page 2 before handing the screen over.
    ReviewScreen& review(const QString& meetingId)
    {
        router().view()->resize(1280, 820);
        router().view()->show();
        router().push(QStringLiteral("/review/") + meetingId);
        auto* screen = dynamic_cast<ReviewScreen*>(router().currentPage());
        EXPECT_NE(screen, nullptr);
        EXPECT_TRUE(waitUntil([screen] { return screen->bodyPages()->currentIndex() == 2; }));
        return *screen;
    }
    // Expects the start page to be current, so it is not for use after review(), which puts
    // another page on top.
    HomeScreen& home()
    {
        router().view()->resize(1200, 800);
        router().view()->show();
        auto* screen = dynamic_cast<HomeScreen*>(router().currentPage());
        EXPECT_NE(screen, nullptr);
        return *screen;
    }
    QString message() { return m_container->read(messageBarProvider).text(); }

    std::unique_ptr<ProviderContainer> m_container;
    std::string m_token;
    // Separate from the settings folder, so a test can check that an export left it empty.
    QTemporaryDir m_out;
    std::optional<QString> m_answer;
    QList<ExportPathRequest> m_asked;
};

TEST_F(ExportUiTest, TheReviewExportsEachFormatAndRemembersTheFolder)
{
    // The slash and the colon do not go into the proposed file name: each becomes an underscore,
    // giving "Plan_Review_ Q3", while the heading inside the document keeps them.
    const QString id = readyMeeting("Plan/Review: Q3");
    ReviewScreen& screen = review(id);
    IconButton* button = screen.exportButton();
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->accessibleName(), QStringLiteral("Export"));
    EXPECT_EQ(button->accessibleName(), button->toolTip());

    QMenu* menu = screen.openExportMenu();
    ASSERT_NE(menu, nullptr);
    for (const char* name : {"export_markdown", "export_srt", "export_webvtt", "export_text", "export_odt",
                             "export_pdf", "copyAsMarkdown"})
        EXPECT_NE(actionNamed(menu, QString::fromLatin1(name)), nullptr) << name;
    EXPECT_EQ(menu->findChild<QMenu*>(QStringLiteral("exportTranslatedMenu")), nullptr)
        << "no translation is shown, so none is offered";
    EXPECT_EQ(actionNamed(menu, QStringLiteral("export_markdown"))->text(), QStringLiteral("Markdown (.md)"));

    const QString chosen = m_out.filePath(QStringLiteral("chosen.md"));
    m_answer = chosen;
    actionNamed(menu, QStringLiteral("export_markdown"))->trigger();
    menu->close();
    ASSERT_TRUE(waitUntil([&] { return QFile::exists(chosen); }));
    ASSERT_EQ(m_asked.size(), 1);
    EXPECT_EQ(QFileInfo(m_asked[0].proposedPath).fileName(), QStringLiteral("Plan_Review_ Q3.md"));
    EXPECT_EQ(m_asked[0].filter, QStringLiteral("Markdown (*.md)"));
    EXPECT_TRUE(readFile(chosen).contains(QStringLiteral("\n# Plan/Review: Q3\n")));
    EXPECT_TRUE(readFile(chosen).contains(QStringLiteral("\n## Transcript\n\n[00:")));
    EXPECT_EQ(message(), QStringLiteral("Saved chosen.md"));

    // The next export starts where the last one saved.
    const QString pdf = m_out.filePath(QStringLiteral("Plan.pdf"));
    m_answer = pdf;
    menu = screen.openExportMenu();
    actionNamed(menu, QStringLiteral("export_pdf"))->trigger();
    menu->close();
    ASSERT_TRUE(waitUntil([&] { return QFile::exists(pdf); }));
    ASSERT_EQ(m_asked.size(), 2);
    // Only the folder carries over: the first file was saved as chosen.md, yet the proposed name
    // again comes from the meeting's title, now with the pdf ending.
    EXPECT_EQ(QFileInfo(m_asked[1].proposedPath).absolutePath(), QDir(m_out.path()).absolutePath());
    EXPECT_EQ(QFileInfo(m_asked[1].proposedPath).fileName(), QStringLiteral("Plan_Review_ Q3.pdf"));
    EXPECT_TRUE(readFile(pdf).startsWith(QStringLiteral("%PDF")));

    // And after a restart.
    QSettings settings(settingsPath(), QSettings::IniFormat);
    // Built straight on the ini file and apart from the container, so it can know the folder only
    // from what was stored.
    const ExportChoices later(&settings);
    // The stored folder is read on the next turn of the event loop.
    EXPECT_TRUE(waitUntil([&] {
        return QDir(later.startFolder()).absolutePath() == QDir(m_out.path()).absolutePath();
    })) << later.startFolder().toStdString();
}

TEST_F(ExportUiTest, DismissingTheQuestionWritesNothingAndAFailedSaveSaysWhy)
{
    ReviewScreen& screen = review(readyMeeting("Weekly"));
    // A marker text: if the dismissed export showed a message, it would replace this one.
    m_container->read(messageBarProvider).show(QStringLiteral("before"));
    m_answer = std::nullopt;
    QMenu* menu = screen.openExportMenu();
    actionNamed(menu, QStringLiteral("export_srt"))->trigger();
    menu->close();
    ASSERT_TRUE(waitUntil([&] { return m_asked.size() == 1; }));
    // So far the chooser is only known to have been asked. One more pass of the event loop gives a
    // mistaken message or file the chance to appear before the checks.
    QTest::qWait(0);
    EXPECT_EQ(message(), QStringLiteral("before"));
    EXPECT_TRUE(QDir(m_out.path()).isEmpty());

    // The folder missing/dir does not exist, so the file cannot be opened for writing. The message
    // names only notes.srt, followed by a reason that is not pinned here.
    m_answer = m_out.filePath(QStringLiteral("missing/dir/notes.srt"));
    menu = screen.openExportMenu();
    actionNamed(menu, QStringLiteral("export_srt"))->trigger();
    menu->close();
    ASSERT_TRUE(waitUntil([&] { return message().startsWith(QStringLiteral("Could not save notes.srt: ")); }))
        << message().toStdString();
}

TEST_F(ExportUiTest, CopyAsMarkdownPutsTheSameMarkdownOnTheClipboard)
{
    ReviewScreen& screen = review(readyMeeting("Standup"));
    QMenu* menu = screen.openExportMenu();
    actionNamed(menu, QStringLiteral("copyAsMarkdown"))->trigger();
    menu->close();
    // Read without waiting: the copy must be complete when trigger() returns.
    const QString copied = QGuiApplication::clipboard()->text();
    EXPECT_TRUE(copied.startsWith(QStringLiteral("---\ntitle: \"Standup\"\n")))
        << copied.left(200).toStdString();
    EXPECT_TRUE(copied.contains(QStringLiteral("\n## Transcript\n")));
    EXPECT_EQ(message(), QStringLiteral("Copied to clipboard"));

    m_answer = m_out.filePath(QStringLiteral("standup.md"));
    menu = screen.openExportMenu();
    actionNamed(menu, QStringLiteral("export_markdown"))->trigger();
    menu->close();
    ASSERT_TRUE(waitUntil([&] { return QFile::exists(*m_answer); }));
    EXPECT_EQ(readFile(*m_answer), copied);
}

TEST_F(ExportUiTest, WhileATranslationIsShownTheTranslatedTranscriptIsOfferedToo)
{
    const QString id = readyMeeting("Translated");
    ReviewScreen& screen = review(id);
    // The translation arrives asynchronously, while the locale and the mode are set straight away.
    // The wait below therefore asks for the translated transcript and the mode together before the
    // menu is opened.
    runOwned(&screen, screen.state().translateMeeting(QStringLiteral("es")));
    screen.state().chooseLocale(QStringLiteral("es"));
    screen.state().setFullTranslatedMode(true);
    ASSERT_TRUE(waitUntil([&] {
        const auto& bundle = screen.state().bundle();
        return bundle.value && bundle.value->translatedTranscript && screen.state().fullTranslatedMode();
    }));
    ASSERT_TRUE(screen.offersTranslatedExport());
    QMenu* menu = screen.openExportMenu();
    auto* translated = menu->findChild<QMenu*>(QStringLiteral("exportTranslatedMenu"));
    ASSERT_NE(translated, nullptr);
    EXPECT_EQ(translated->title(), QStringLiteral("Translated transcript"));
    ASSERT_NE(actionNamed(translated, QStringLiteral("exportTranslated_markdown")), nullptr);
    EXPECT_NE(actionNamed(translated, QStringLiteral("copyTranslatedAsMarkdown")), nullptr);
    m_answer = m_out.filePath(QStringLiteral("translated.md"));
    actionNamed(translated, QStringLiteral("exportTranslated_markdown"))->trigger();
    menu->close();
    ASSERT_TRUE(waitUntil([&] { return QFile::exists(*m_answer); }));
    const QString md = readFile(*m_answer);
    EXPECT_TRUE(md.contains(QStringLiteral("- **Translated into:** es"))) << md.left(600).toStdString();
    // Taken from the state itself, so the check does not depend on the wording of the server's
    // translation. simplified() is applied because the document is expected to hold the segment
    // with its whitespace collapsed.
    const TranscriptSegment& first = screen.state().bundle().value->translatedTranscript->segments.front();
    EXPECT_TRUE(md.contains(first.text.simplified())) << md.toStdString();

    // The offer hangs on the mode as well as on the translation, so turning the mode off withdraws
    // it.
    screen.state().setFullTranslatedMode(false);
    EXPECT_FALSE(screen.offersTranslatedExport());
}

TEST_F(ExportUiTest, AMeetingsMenuInTheLibraryExportsIt)
{
    readyMeeting("Library meeting");
    HomeScreen& screen = home();
    ASSERT_TRUE(waitUntil([&] { return screen.meetingList()->data().meetings.size() == 1; }));
    QMenu* menu = screen.meetingList()->openMenu(0);
    ASSERT_NE(menu, nullptr);
    auto* formats = menu->findChild<QMenu*>(QStringLiteral("meetingMenu_export"));
    ASSERT_NE(formats, nullptr);
    EXPECT_TRUE(formats->isEnabled());
    QAction* vtt = actionNamed(formats, QStringLiteral("meetingMenu_export_webvtt"));
    ASSERT_NE(vtt, nullptr);
    m_answer = m_out.filePath(QStringLiteral("library.vtt"));
    vtt->trigger();
    menu->close();
    ASSERT_TRUE(waitUntil([&] { return QFile::exists(*m_answer); }));
    EXPECT_TRUE(readFile(*m_answer).startsWith(QStringLiteral("WEBVTT\n\n00:")));
    EXPECT_EQ(QFileInfo(m_asked.front().proposedPath).fileName(), QStringLiteral("Library meeting.vtt"));
}

TEST_F(ExportUiTest, AFoldersMenuExportsItWithProgressAndListsTheFailures)
{
    // Clients holds Intro and the folder Acme; Acme holds Contract and Follow-up. One of these
    // three meetings is made to fail, which gives the 2 of 3 checked below.
    const json top = call("POST", "/v1/folders", {{"name", "Clients"}});
    const std::string topId = top["id"].get<std::string>();
    const json child = call("POST", "/v1/folders", {{"name", "Acme"}, {"parentId", topId}});
    readyMeeting("Intro", topId);
    const QString broken = readyMeeting("Contract", child["id"]);
    readyMeeting("Follow-up", child["id"]);
    // The pattern is anchored at both ends, so it matches the GET of Contract itself but not
    // longer paths below it or other meetings.
    call("POST", "/__test/faults",
         {{"method", "GET"},
          {"path", "^/v1/meetings/" + broken.toStdString() + "$"},
          {"status", 500},
          {"count", -1}});

    HomeScreen& screen = home();
    FolderTree* tree = screen.folderTree();
    FolderTreeNode* node = nullptr;
    // The tree fills asynchronously after the page is shown. Folders are matched by id, and the
    // pointer is kept for use after the wait.
    ASSERT_TRUE(waitUntil([&] {
        for (FolderTreeNode* candidate : tree->findChildren<FolderTreeNode*>())
            if (candidate->folder().id == QString::fromStdString(topId))
                node = candidate;
        return node != nullptr;
    }));
    QMenu* menu = node->openMenu();
    QAction* exportAll = actionNamed(menu, QStringLiteral("exportFolderAction"));
    ASSERT_NE(exportAll, nullptr);
    EXPECT_EQ(exportAll->text(), QStringLiteral("Export folder…"));
    exportAll->trigger();
    menu->close();

    FolderExportDialog* dialog = nullptr;
    // Triggering the action hands back no dialog, so the test looks for a visible one among the
    // top-level widgets and waits until it reports that the export is finished.
    ASSERT_TRUE(waitUntil([&] {
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* found = dynamic_cast<FolderExportDialog*>(widget); found && found->isVisible())
                dialog = found;
        return dialog && dialog->isFinished();
    }));
    EXPECT_EQ(dialog->status()->text(),
              QStringLiteral("Exported 2 of 3 meetings to ") + QDir::toNativeSeparators(m_out.path()));
    ASSERT_EQ(dialog->failures()->count(), 1);
    EXPECT_TRUE(dialog->failures()->item(0)->text().startsWith(QStringLiteral("Contract — ")));
    EXPECT_EQ(dialog->button()->text(), QStringLiteral("Close"));
    // The exported folder itself adds no directory: Intro lies directly in m_out, while the child
    // folder becomes the directory Acme.
    EXPECT_TRUE(QFile::exists(m_out.filePath(QStringLiteral("Intro.md"))));
    EXPECT_TRUE(QFile::exists(m_out.filePath(QStringLiteral("Acme/Follow-up.md"))));
    // One failure must neither leave a file behind nor keep Follow-up from being written.
    EXPECT_FALSE(QFile::exists(m_out.filePath(QStringLiteral("Acme/Contract.md"))));
    dialog->button()->click();
    EXPECT_FALSE(dialog->isVisible());
}

} // namespace
} // namespace vorlen::test
