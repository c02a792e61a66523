/*
 * Drives a live VorlenApp inside one QMainWindow and writes a PNG of each state it reaches.
 * shootAll builds the window and the provider container, photographs the splash, then runs the
 * signed-out steps before the signed-in ones, since logging in leaves the sign-in screens behind.
 * The steps share that window and the app's router, so a step that opens a page, drawer or dialog
 * has to put it away for the next. Failures are joined as "step && ok", with the step on the left,
 * so that one bad picture does not skip the rest. All waiting happens in nested event loops,
 * during which the app keeps working.
 */
#include "tools/screenshots/screen_shooter.h"

#include "vorlen_api_client/vorlen_api_client.h"
#include "vorlen_client/account/app_profile_drawer.h"
#include "vorlen_client/account/app_settings_dialog.h"
#include "vorlen_client/account/profile_settings_dialog.h"
#include "vorlen_client/app_router.h"
#include "vorlen_client/app_settings_providers.h"
#include "vorlen_client/screens/review/calendar/calendar_event_editor_sheet.h"
#include "vorlen_client/folders/folder_tree.h"
#include "vorlen_client/framework/provider_container.h"
#include "vorlen_client/framework/router/router.h"
#include "vorlen_client/framework/task_outcome.h"
#include "vorlen_client/library/trash_folder.h"
#include "vorlen_client/meeting_list/meeting_list.h"
#include "vorlen_client/providers/api_client_provider.h"
#include "vorlen_client/providers/auth_providers.h"
#include "vorlen_client/screens/home/home_screen.h"
#include "vorlen_client/screens/review/meeting_review_tab_bar.h"
#include "vorlen_client/screens/review/review_screen.h"
#include "vorlen_client/screens/review/review_tab_button.h"
#include "vorlen_client/screens/splash_screen.h"
#include "vorlen_client/screens/teams/add_team_member_dialog.h"
#include "vorlen_client/screens/teams/team_member_row.h"
#include "vorlen_client/screens/teams/teams_screen.h"
#include "vorlen_client/shell/desktop_app_shell.h"
#include "vorlen_client/theme/theme_mode.h"
#include "vorlen_client/screens/review/transcript/rename_speaker_dialog.h"
#include "vorlen_client/screens/review/transcript/transcript_view.h"
#include "vorlen_client/screens/review/translation/translate_language_sheet.h"
#include "vorlen_client/screens/review/translation/translation_modal_dialog.h"
#include "vorlen_client/vorlen_app.h"
#include "vorlen_client/widgets/bottom_sheet.h"
#include "vorlen_models/team_member.h"

#include <QAbstractButton>
#include <QCoroTask>
#include <QDeadlineTimer>
#include <QDir>
#include <QEventLoop>
#include <QLineEdit>
#include <QLocale>
#include <QMainWindow>
#include <QPainter>
#include <QPushButton>
#include <QRandomGenerator>
#include <QStackedWidget>
#include <QTimer>
#include <cstdio>

namespace vorlen {

namespace {

constexpr int kWidth = 1280;
constexpr int kHeight = 800;
// Pause before a picture, long enough for queued layout, painting and short animations to catch
// up.
constexpr int kSettleMs = 300;

void complain(const QString& text)
{
    std::fprintf(stderr, "screenshots: %s\n", qPrintable(text));
}

// Searches the whole widget tree below root by object name, and gives null when there is no such
// button.
QAbstractButton* findButton(QWidget& root, const char* name)
{
    return root.findChild<QAbstractButton*>(QString::fromLatin1(name));
}

} // namespace

// The caller's stack frame stays in place while the nested loop delivers timers, network replies
// and paint events, so objects the caller points to can change or be deleted meanwhile.
void settle(int milliseconds)
{
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}

// Polls in steps of 20 ms. A condition that already holds returns without running the event loop
// at all.
bool settleUntil(const std::function<bool()>& condition, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!condition() && !deadline.hasExpired())
        settle(20);
    // Asked once more after the deadline, so a condition that came true during the last 20 ms
    // still counts.
    return condition();
}

ScreenShooter::ScreenShooter(Options options) : m_options(std::move(options)) {}

// One full pass for a theme and a language. Window, container and app are built anew in each call,
// so a pass starts signed out of anything the previous window held in memory.
bool ScreenShooter::shootAll(ThemeMode mode, const QString& language)
{
    // Dark mode with "sv" gives "-dark-sv", so the splash becomes "splash-dark-sv.png". It has to
    // be set before the first save.
    m_suffix = QStringLiteral("-%1-%2").arg(
        mode == ThemeMode::dark ? QStringLiteral("dark") : QStringLiteral("light"), language);
    auto container = std::make_unique<ProviderContainer>();
    const QString server = m_options.serverUrl;
    // The override goes in before the container is first read, so nothing can pick up the default
    // address. The lambda holds its own copy of the address because the container calls it later.
    container->overrideWith(apiBaseUrlProvider, [server](ProviderContainer&) {
        return std::make_unique<StateProvider<QString>>(server);
    });
    // Theme and language are set before any widget exists, so the splash is already drawn with
    // them.
    container->read(themeModeProvider).setThemeMode(mode);
    container->read(localeProvider).setLocale(QLocale(language));
    // The container is moved into the app below. The object itself stays where it is, so this
    // reference remains usable as long as the app keeps it.
    ProviderContainer& shared = *container;

    QMainWindow window;
    window.resize(kWidth, kHeight);
    // The splash alone: the real one is replaced as soon as the restore ends.
    auto* app = new VorlenApp(std::move(container), nullptr);
    window.setCentralWidget(new SplashScreen);
    window.show();
    settle(kSettleMs);
    bool ok = save(window, QStringLiteral("splash"));
    // QMainWindow takes ownership of the app here and disposes of the splash it replaces. From now
    // on the app lives as long as the window.
    window.setCentralWidget(app);
    // Nothing later can work without a started app, so this failure ends the pass instead of being
    // added to ok.
    if (!settleUntil([app] { return app->isReady(); })) {
        complain(QStringLiteral("the app did not finish starting"));
        return false;
    }
    ok = shootSignedOut(window, shared) && ok;
    ok = shootSignedIn(window, shared) && ok;
    return ok;
}

// Needs the router at "/login" and leaves it there, with the form back in its first mode, for
// shootSignedIn to log in from.
bool ScreenShooter::shootSignedOut(QMainWindow& window, ProviderContainer& container)
{
    Router& routes = router(container);
    if (routes.location() != QStringLiteral("/login")) {
        complain(QStringLiteral("expected the sign-in screen, got %1").arg(routes.location()));
        return false;
    }
    bool ok = save(window, QStringLiteral("sign-in"));
    if (auto* toggle = findButton(window, "switchModeButton")) {
        toggle->click();
        ok = save(window, QStringLiteral("register")) && ok;
        // The second click undoes the first, so the form is no longer in register mode.
        toggle->click();
    }
    // Pushed on top of the sign-in page rather than replacing it, so that the pop below uncovers
    // it again.
    routes.push(QStringLiteral("/verify-email?email=%1").arg(m_options.email));
    ok = save(window, QStringLiteral("verify-email")) && ok;
    routes.pop();
    return ok;
}

// Logs in, runs the steps that need an account, and logs out at the end. A failed login or a
// missing home page gives up at once; a failure in a later step only turns the result false.
bool ScreenShooter::shootSignedIn(QMainWindow& window, ProviderContainer& container)
{
    try {
        auto login = container.read(authControllerProvider).login(m_options.email, m_options.password);
        // Runs an event loop until the coroutine ends and rethrows its exception here, which is
        // how a refused login reaches the catch below.
        QCoro::waitFor(login);
    } catch (const std::exception& e) {
        complain(QStringLiteral("signing in failed: %1").arg(QString::fromUtf8(e.what())));
        return false;
    }
    // The end of the login call is not taken as proof that the router has moved, so the route is
    // awaited separately.
    if (!settleUntil([&] { return router(container).location() == QStringLiteral("/"); })) {
        complain(QStringLiteral("signing in did not lead home"));
        return false;
    }
    // shootHome takes the router's current page as the home screen, so the playback step has to
    // end there.
    bool ok = shootPlayback(window, container);
    ok = shootHome(window, container) && ok;
    ok = shootPendingTakes(window, container) && ok;
    ok = shootAccountDialogs(window, container) && ok;
    ok = shootTeams(window, container) && ok;
    ok = shootRecord(window, container) && ok;
    try {
        auto logout = container.read(authControllerProvider).logout();
        QCoro::waitFor(logout);
    } catch (const std::exception&) {
        // Signing out only tidies the server's session list; the screens are saved already.
    }
    return ok;
}

// Each view it changes is set back before the next step: grid to list, folder and trash to no
// folder, drawer closed. The review shots come last, because they look up their meetings in the
// list shown here.
bool ScreenShooter::shootHome(QMainWindow& window, ProviderContainer& container)
{
    auto* home = dynamic_cast<HomeScreen*>(router(container).currentPage());
    if (!home) {
        complain(QStringLiteral("the home screen is not shown"));
        return false;
    }
    auto loaded = [&] {
        return settleUntil([&] { return !home->meetingList()->data().meetings.isEmpty(); });
    };
    if (!loaded()) {
        complain(QStringLiteral("the demo library did not load"));
        return false;
    }
    bool ok = save(window, QStringLiteral("home-list"));
    home->setViewMode(MeetingsViewMode::grid);
    ok = save(window, QStringLiteral("home-grid")) && ok;
    // The folder and trash pictures below are meant to show the list, not the grid.
    home->setViewMode(MeetingsViewMode::list);
    const QList<Folder>& folders = home->folderTree()->folders();
    if (!folders.isEmpty()) {
        home->selectFolder(folders.first().id);
        ok = settleUntil([&] { return !home->meetingList()->data().meetings.isEmpty(); }) && ok;
        ok = save(window, QStringLiteral("home-folder")) && ok;
    }
    // No wait for rows here: an empty trash is a valid picture, and waiting for a meeting would
    // then run into the time limit.
    home->selectFolder(trashFolderId());
    ok = save(window, QStringLiteral("home-trash")) && ok;
    // Back to no folder, since shootReview searches the list for its meetings by name and would
    // miss those outside the selected folder.
    home->selectFolder(std::nullopt);
    home->shell()->openEndDrawer();
    ok = save(window, QStringLiteral("home-account-drawer")) && ok;
    home->shell()->closeEndDrawer();
    ok = shootTranscriptSearch(window, container) && ok;
    return shootReview(window, container, home->meetingList()->data().meetings) && ok;
}

// Finds its meetings by display name before opening anything, then visits them one at a time. The
// first carries the tabs, drawer, dialogs and translation; the others stand for one state each.
// Each open pushes a route, and the pop after it brings the home screen back before the next.
bool ScreenShooter::shootReview(QMainWindow& window, ProviderContainer& container,
                                const QList<Meeting>& meetings)
{
    // Matches the exact name, case included. The first of several equal names wins, and an unknown
    // name gives an empty id.
    auto idOf = [&meetings](const char* name) {
        for (const Meeting& meeting : meetings) {
            if (meeting.displayName == QLatin1String(name))
                return meeting.id;
        }
        return QString();
    };
    Router& routes = router(container);
    auto open = [&](const QString& id) -> ReviewScreen* {
        routes.push(QStringLiteral("/review/") + id);
        return dynamic_cast<ReviewScreen*>(routes.currentPage());
    };
    // Page 0 is the one shown while loading. Any other page ends the wait, an error page as well,
    // which is why the same helper also serves the failed and missing meetings.
    auto shown = [](ReviewScreen* review) {
        return settleUntil([review] { return review->bodyPages()->currentIndex() != 0; });
    };
    const QString planning = idOf("Release roadmap planning");
    const QString withChat = idOf("Onboarding design review");
    const QString processing = idOf("Customer call");
    const QString failed = idOf("Interview recording");
    // Checked together before the first push, so the router is still at home when this returns.
    if (planning.isEmpty() || withChat.isEmpty() || processing.isEmpty() || failed.isEmpty()) {
        complain(QStringLiteral("the demo library lacks a meeting the review shots need"));
        return false;
    }

    ReviewScreen* review = open(planning);
    if (!review) {
        complain(QStringLiteral("the review screen is not shown"));
        return false;
    }
    // Before the bundle arrives: the spinner.
    bool ok = save(window, QStringLiteral("review-loading"), false);
    if (!shown(review)) {
        complain(QStringLiteral("the meeting did not load"));
        return false;
    }
    review->setPlaybackPosition(31000);
    ok = save(window, QStringLiteral("review-transcript")) && ok;
    ok = shootExportMenu(window, *review, QStringLiteral("review-export-menu")) && ok;
    // The transcript is already saved above, and the chat tab is taken from another meeting
    // further down.
    const std::pair<MeetingReviewTab, const char*> tabs[] = {{MeetingReviewTab::summary, "review-summary"},
                                                             {MeetingReviewTab::insights, "review-insights"}};
    for (const auto& [tab, name] : tabs) {
        review->tabBar()->button(tab)->click();
        ok = save(window, QString::fromLatin1(name)) && ok;
    }
    review->openMeetingTools();
    ok = save(window, QStringLiteral("review-follow-up")) && ok;
    // An open drawer would cover part of the pictures that follow.
    review->shell()->closeEndDrawer();
    review->renameSpeaker(QStringLiteral("speaker_4"), QStringLiteral("Speaker 4"));
    // The dialog may appear only after renameSpeaker has returned, so it is polled for among the
    // review's children.
    if (settleUntil([review] { return review->findChild<RenameSpeakerDialog*>() != nullptr; })) {
        auto* dialog = review->findChild<RenameSpeakerDialog*>();
        ok = saveWithDialog(window, *dialog, QStringLiteral("review-rename-speaker")) && ok;
        dialog->reject();
    } else {
        complain(QStringLiteral("the rename dialog did not open"));
        ok = false;
    }
    // The loop above left the insights tab selected, while the translation steps work on the
    // transcript.
    review->tabBar()->button(MeetingReviewTab::transcript)->click();
    ok = shootTranslation(window, *review) && ok;
    ok = shootCalendarEditor(window, *review) && ok;
    routes.pop();

    review = open(withChat);
    ok = review && shown(review) && ok;
    if (review) {
        review->tabBar()->button(MeetingReviewTab::chat)->click();
        ok = save(window, QStringLiteral("review-chat")) && ok;
        review->tabBar()->button(MeetingReviewTab::transcript)->click();
    }
    routes.pop();
    // The first two ids come from the library. The third belongs to no meeting, which brings up
    // the error page.
    const std::pair<QString, const char*> states[] = {{processing, "review-processing"},
                                                      {failed, "review-failed"},
                                                      {QStringLiteral("no-such-meeting"), "review-error"}};
    for (const auto& [id, name] : states) {
        review = open(id);
        // A review that is absent or still loading is not saved, but counts as a failure. The loop
        // goes on either way, and the pop matches the push made by open.
        ok = review && shown(review) && save(window, QString::fromLatin1(name)) && ok;
        routes.pop();
    }
    return ok;
}

// Takes the dialog, then the language sheet, then a real translation into Spanish in both of its
// layouts. It expects the transcript tab to be selected and ends by choosing English again.
bool ScreenShooter::shootTranslation(QWidget& window, ReviewScreen& review)
{
    review.openTranslationModal();
    // Looked up without waiting, so the dialog has to exist by the time openTranslationModal
    // returns.
    auto* dialog = review.findChild<TranslationModalDialog*>();
    if (!dialog) {
        complain(QStringLiteral("the translation dialog did not open"));
        return false;
    }
    bool ok = saveWithDialog(window, *dialog, QStringLiteral("translation-dialog"));
    dialog->reject();

    review.transcriptView()->promptTranslation(1);
    TranslateLanguageSheet* sheet = nullptr;
    // The condition also stores what it finds, so sheet is set once the wait succeeds.
    if (!settleUntil([&] { return (sheet = review.findChild<TranslateLanguageSheet*>()) != nullptr; })) {
        complain(QStringLiteral("the language sheet did not open"));
        return false;
    }
    // Some typed text shows the sheet in the middle of a search.
    sheet->searchField()->setText(QStringLiteral("sw"));
    ok = saveWithDialog(window, *sheet, QStringLiteral("translation-language-sheet")) && ok;
    sheet->reject();

    // The whole meeting in Spanish: the translation is the server's real work, so wait for it.
    QCoro::waitFor(failureOf(review.state().translateMeeting(QStringLiteral("es"))));
    review.state().chooseLocale(QStringLiteral("es"));
    // The bundle may hold no value for a while, so that is tested before looking inside. A
    // translation that never arrives shows up here as a wait that runs out.
    ok = settleUntil([&] {
             const auto& bundle = review.state().bundle();
             return bundle.value && bundle.value->translatedTranscript.has_value();
         }) &&
         ok;
    ok = save(window, QStringLiteral("review-translated-side-by-side")) && ok;
    review.state().setFullTranslatedMode(true);
    ok = save(window, QStringLiteral("review-translated")) && ok;
    ok = shootExportMenu(window, review, QStringLiteral("review-export-menu-translated")) && ok;
    review.state().chooseLocale(QStringLiteral("en"));
    return ok;
}

bool ScreenShooter::shootCalendarEditor(QWidget& window, ReviewScreen& review)
{
    // Naming the result keeps it alive until the function returns, past the reject that closes the
    // sheet.
    auto editing =
        showCalendarEventEditorSheet(&review, QStringLiteral("Write the upload queue design"), std::nullopt);
    auto* sheet = review.findChild<CalendarEventEditorSheet*>();
    if (!sheet) {
        complain(QStringLiteral("the calendar editor did not open"));
        return false;
    }
    bool ok = true;
    const std::pair<CalendarEventMode, const char*> modes[] = {
        {CalendarEventMode::timed, "calendar-editor-timed"},
        {CalendarEventMode::allDay, "calendar-editor-all-day"},
        {CalendarEventMode::dateSpan, "calendar-editor-span"}};
    // One sheet serves all three pictures; setMode switches it in place.
    for (const auto& [mode, name] : modes) {
        sheet->setMode(mode);
        ok = saveWithDialog(window, *sheet, QString::fromLatin1(name)) && ok;
    }
    sheet->reject();
    return ok;
}

bool ScreenShooter::shootAccountDialogs(QMainWindow& window, ProviderContainer& container)
{
    Router& routes = router(container);
    // Puts a known page in front whatever the earlier steps left there. The home screen is then
    // fetched from the router again, because an older pointer may belong to a page that is gone.
    routes.replace(QStringLiteral("/"));
    auto* home = dynamic_cast<HomeScreen*>(routes.currentPage());
    if (!home) {
        complain(QStringLiteral("the home screen is not shown for the account dialogs"));
        return false;
    }
    auto* profile = showProfileSettingsSheet(container, home);
    bool ok = saveWithDialog(window, *profile, QStringLiteral("profile-settings"));
    // Closed before the next one opens, so that the two do not overlap.
    profile->close();
    auto* settings = showAppSettingsSheet(container, home);
    ok = saveWithDialog(window, *settings, QStringLiteral("app-settings")) && ok;
    settings->close();
    return ok;
}

// Makes sure the team has a member, then takes the screen, its account drawer and the dialog for
// adding one. Trouble with adding the member is reported, but the pictures are still taken.
bool ScreenShooter::shootTeams(QMainWindow& window, ProviderContainer& container)
{
    // The demo owner has no team of its own: one member, with a password nobody knows, shows
    // the screen as an owner sees it. Later runs find it there.
    try {
        VorlenApiClient& client = apiClient(container);
        auto members = client.listTeamMembers();
        if (QCoro::waitFor(members).isEmpty()) {
            // Two random 64-bit numbers in base 36, at most 13 characters each, so up to 26 in
            // all. The text is neither printed nor kept.
            const QString password = QString::number(QRandomGenerator::system()->generate64(), 36) +
                                     QString::number(QRandomGenerator::system()->generate64(), 36);
            auto created = client.createTeamMember(QStringLiteral("alex.member@example.com"),
                                                   QStringLiteral("Alex Member"), password);
            QCoro::waitFor(created);
        }
    } catch (const std::exception& e) {
        complain(QStringLiteral("adding a team member failed: %1").arg(QString::fromUtf8(e.what())));
    }
    Router& routes = router(container);
    routes.replace(QStringLiteral("/teams"));
    auto* teams = dynamic_cast<TeamsScreen*>(routes.currentPage());
    if (!teams) {
        complain(QStringLiteral("the teams screen is not shown"));
        return false;
    }
    if (!settleUntil([teams] { return teams->selectedMemberId().has_value(); }))
        complain(QStringLiteral("no team member was selected"));
    bool ok = save(window, QStringLiteral("teams"));
    teams->shell()->openEndDrawer();
    ok = save(window, QStringLiteral("teams-account-drawer")) && ok;
    teams->shell()->closeEndDrawer();
    teams->addMember();
    if (settleUntil([teams] { return teams->findChild<AddTeamMemberDialog*>() != nullptr; })) {
        auto* dialog = teams->findChild<AddTeamMemberDialog*>();
        // Pressed with the form untouched, so the picture shows how the dialog answers that.
        dialog->createButton()->click();
        ok = saveWithDialog(window, *dialog, QStringLiteral("teams-add-member")) && ok;
        dialog->close();
    }
    // The recording step that follows starts from the home screen.
    routes.replace(QStringLiteral("/"));
    return ok;
}

// Pass settled as false for a state that would be gone after the pause, such as the loading
// spinner. With the folder "shots", the screen "teams" and the suffix "-light-en", the file is
// "shots/teams-light-en.png".
bool ScreenShooter::save(QWidget& window, const QString& screen, bool settled)
{
    if (settled)
        settle(kSettleMs);
    const QString path = QDir(m_options.outputDir).filePath(screen + m_suffix + QStringLiteral(".png"));
    // grab renders the widget and its children rather than copying the display, so a dialog with a
    // window of its own is not in the picture.
    if (!window.grab().save(path)) {
        complain(QStringLiteral("could not write %1").arg(path));
        return false;
    }
    return true;
}

// Builds the picture from two grabs, the window and the dialog, because a grab of the window
// leaves the dialog out. The dialog has to be open already.
bool ScreenShooter::saveWithDialog(QWidget& window, QWidget& dialog, const QString& screen)
{
    settle(kSettleMs);
    QPixmap picture = window.grab();
    {
        // The inner block ends the painter before the picture is saved.
        QPainter painter(&picture);
        // Black at 96 of 255, about 38 percent, dims the window behind the dialog.
        painter.fillRect(picture.rect(), QColor(0, 0, 0, 96));
        const QPixmap box = dialog.grab();
        // Sheets rise from the bottom; dialogs sit in the middle.
        const int top = dynamic_cast<BottomSheet*>(&dialog) ? picture.height() - box.height()
                                                            : (picture.height() - box.height()) / 2;
        // For a 1280 by 800 picture and a 480 by 300 box, the left edge is at 400; the top is at
        // 250 for a dialog and at 500 for a sheet.
        painter.drawPixmap((picture.width() - box.width()) / 2, top, box);
    }
    const QString path = QDir(m_options.outputDir).filePath(screen + m_suffix + QStringLiteral(".png"));
    if (!picture.save(path)) {
        complain(QStringLiteral("could not write %1").arg(path));
        return false;
    }
    return true;
}

// Read from the container on each call, because every pass of shootAll has a container and a
// router of its own.
Router& ScreenShooter::router(ProviderContainer& container)
{
    return container.read(appRouterProvider).router();
}

} // namespace vorlen
