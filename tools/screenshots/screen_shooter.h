#pragma once

#include <QList>
#include <QString>
#include <functional>

class QMainWindow;
class QWidget;

namespace vorlen {

class ProviderContainer;
class RecordingTray;
class ReviewScreen;
class Router;
enum class ThemeMode;
struct Meeting;

// Drives the real app through its screens in one theme and language and saves each as
// "<screen>-<theme>-<language>.png".
class ScreenShooter
{
public:
    struct Options
    {
        QString outputDir;
        QString serverUrl;
        QString email;
        QString password;
    };

    explicit ScreenShooter(Options options);

    // False when a screen could not be reached or saved; the reason is on stderr.
    bool shootAll(ThemeMode mode, const QString& language);

private:
    bool shootSignedOut(QMainWindow& window, ProviderContainer& container);
    bool shootSignedIn(QMainWindow& window, ProviderContainer& container);
    bool shootHome(QMainWindow& window, ProviderContainer& container);
    bool shootTranscriptSearch(QMainWindow& window, ProviderContainer& container);
    // The library's rows of recordings still only on this computer.
    bool shootPendingTakes(QMainWindow& window, ProviderContainer& container);
    bool shootTeams(QMainWindow& window, ProviderContainer& container);
    bool shootRecord(QMainWindow& window, ProviderContainer& container);
    bool shootAccountDialogs(QMainWindow& window, ProviderContainer& container);
    bool shootReview(QMainWindow& window, ProviderContainer& container, const QList<Meeting>& meetings);
    bool shootTranslation(QWidget& window, ReviewScreen& review);
    bool shootCalendarEditor(QWidget& window, ReviewScreen& review);
    // The review's Export menu open under its button.
    bool shootExportMenu(QWidget& window, ReviewScreen& review, const QString& screen);
    bool shootPlayback(QMainWindow& window, ProviderContainer& container);
    bool save(QWidget& window, const QString& screen, bool settled = true);
    // The window with a dialog of it drawn where it opens.
    bool saveWithDialog(QWidget& window, QWidget& dialog, const QString& screen);
    Router& router(ProviderContainer& container);
    // The tray's icon, tooltip and open menu as they are now.
    bool saveTray(RecordingTray& tray, const QString& screen);

    Options m_options;
    QString m_suffix;
};

// Lets queued work and painting run for the given time.
void settle(int milliseconds);
// Runs the event loop until the condition holds or the time is up.
bool settleUntil(const std::function<bool()>& condition, int timeoutMs = 15000);

} // namespace vorlen
