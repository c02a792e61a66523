// The home screen with 100 and with 10,000 meetings in its list, offscreen, each run in a fresh
// process: the time from the list's arrival to the first frame that paints it, and the process's
// peak resident memory. The measuring process serves the lists on loopback (an empty trash, no
// folders), so that the server's memory is not counted.
//
//   bench_home [repetitions]      prints the medians of both cases and their ratios

#include "process_usage.h"
#include "vorlen_client/framework/provider_container.h"
#include "vorlen_client/framework/router/router.h"
#include "vorlen_client/library/meetings_provider.h"
#include "vorlen_client/meeting_list/meeting_list.h"
#include "vorlen_client/meeting_list/meeting_list_view.h"
#include "vorlen_client/providers/api_client_provider.h"
#include "vorlen_client/providers/auth_providers.h"
#include "vorlen_client/resources/vorlen_fonts.h"
#include "vorlen_client/screens/home/home_screen.h"
#include "vorlen_models/user.h"

#include <QApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <httplib.h>
#include <nlohmann/json.hpp>
#include <thread>

namespace {

// With the charset the HTTP library leaves the answer uncompressed.
constexpr const char* kJson = "application/json; charset=utf-8";
constexpr int kAnswerDelayMs = 500;

std::string meetingsJson(int count)
{
    const char* statuses[] = {"ready", "ready", "error", "ready"};
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    for (int i = 0; i < count; ++i) {
        list.push_back({{"id", "m" + std::to_string(i)},
                        {"displayName", "Weekly planning " + std::to_string(i)},
                        {"folderId", nullptr},
                        {"title", i % 3 ? "Roadmap and hiring" : ""},
                        {"start", now - qint64(i) * 3'600'000},
                        {"durationMs", 60'000 + (i % 50) * 61'000},
                        {"language", i % 2 ? "en" : "sv"},
                        {"status", statuses[i % 4]},
                        {"categoryTopics", i % 5 ? nlohmann::ordered_json{"Planning", "Hiring"}
                                                 : nlohmann::ordered_json::array()},
                        {"createdAt", now - qint64(i) * 3'600'000},
                        {"updatedAt", now - qint64(i) * 60'000}});
    }
    return list.dump();
}

// Waits for the first paint of the list's viewport after the list has arrived.
class FirstFrameProbe : public QObject
{
public:
    explicit FirstFrameProbe(const QElapsedTimer& arrival) : m_arrival(arrival) {}

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && m_arrival.isValid() && !m_done) {
            m_done = true;
            // Queued: runs once this frame has been painted.
            QTimer::singleShot(0, [this] {
                std::printf("ms=%.3f rss=%.2f\n", m_arrival.nsecsElapsed() / 1e6,
                            vorlen::bench::peakResidentMegabytes());
                QCoreApplication::quit();
            });
        }
        return false;
    }

private:
    const QElapsedTimer& m_arrival;
    bool m_done = false;
};

int runChild(const QString& baseUrl)
{
    vorlen::registerVorlenFonts();
    vorlen::ProviderContainer container;
    container.overrideWith(vorlen::apiBaseUrlProvider, [baseUrl](vorlen::ProviderContainer&) {
        return std::make_unique<vorlen::StateProvider<QString>>(baseUrl);
    });
    vorlen::User user;
    user.id = QStringLiteral("u1");
    user.name = QStringLiteral("Bench");
    container.read(vorlen::authUserProvider).set(user);
    container.read(vorlen::authTokenProvider).set(QStringLiteral("bench-token"));

    // Watched before the screen so that this listener hears of the arrival first.
    QElapsedTimer arrival;
    auto entry = container.read(vorlen::meetingsProvider).watch(vorlen::MeetingsQuery{});
    QObject::connect(entry.get(), &vorlen::ProviderNode::changed, [&] {
        if (!arrival.isValid() && entry->state().value)
            arrival.start();
    });

    vorlen::Router router({}, {});
    vorlen::HomeScreen home(container, router);
    FirstFrameProbe probe(arrival);
    home.meetingList()->view()->viewport()->installEventFilter(&probe);
    home.resize(1280, 800);
    home.show();
    return QApplication::exec();
}

struct Figures
{
    double ms = 0;
    double rss = 0;
};

Figures median(std::vector<Figures> runs)
{
    auto middle = [&](auto member) {
        std::sort(runs.begin(), runs.end(),
                  [&](const Figures& a, const Figures& b) { return a.*member < b.*member; });
        return runs[runs.size() / 2].*member;
    };
    return {middle(&Figures::ms), middle(&Figures::rss)};
}

// Serves one list of meetings, an empty trash and no folders until destroyed.
class ListServer
{
public:
    explicit ListServer(int count) : m_meetings(meetingsJson(count))
    {
        m_server.Get("/v1/meetings", [this](const httplib::Request& request, httplib::Response& response) {
            // The screen is up (with its spinner) before the list arrives, in both cases alike.
            if (!request.has_param("trashed"))
                std::this_thread::sleep_for(std::chrono::milliseconds(kAnswerDelayMs));
            response.set_content(request.has_param("trashed") ? "[]" : m_meetings, kJson);
        });
        m_server.Get("/v1/folders", [](const httplib::Request&, httplib::Response& response) {
            response.set_content("[]", kJson);
        });
        m_port = m_server.bind_to_any_port("127.0.0.1");
        m_thread = std::thread([this] { m_server.listen_after_bind(); });
        while (!m_server.is_running())
            std::this_thread::yield();
    }
    ~ListServer()
    {
        m_server.stop();
        m_thread.join();
    }
    QString baseUrl() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_port); }

private:
    std::string m_meetings;
    httplib::Server m_server;
    int m_port = 0;
    std::thread m_thread;
};

Figures measure(const QString& program, int count, int repetitions)
{
    const ListServer server(count);
    std::vector<Figures> runs;
    for (int i = 0; i < repetitions; ++i) {
        QProcess child;
        child.start(program, {QStringLiteral("--child"), server.baseUrl()});
        if (!child.waitForFinished(120'000))
            continue;
        const QList<QByteArray> fields = child.readAllStandardOutput().trimmed().split(' ');
        if (fields.size() == 2)
            runs.push_back({fields[0].mid(3).toDouble(), fields[1].mid(4).toDouble()});
    }
    return runs.empty() ? Figures{} : median(std::move(runs));
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 3 && QByteArray(argv[1]) == "--child") {
        qputenv("QT_QPA_PLATFORM",
                qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
        QApplication application(argc, argv);
        return runChild(QString::fromLocal8Bit(argv[2]));
    }
    QCoreApplication application(argc, argv);
    const int repetitions = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
    const QString program = QCoreApplication::applicationFilePath();
    const Figures small = measure(program, 100, repetitions);
    const Figures large = measure(program, 10'000, repetitions);
    std::printf("home screen, medians of %d runs each\n", repetitions);
    std::printf("  100 meetings:    first frame %.1f ms after arrival, peak RSS %.1f MB\n", small.ms,
                small.rss);
    std::printf("  10,000 meetings: first frame %.1f ms after arrival, peak RSS %.1f MB\n", large.ms,
                large.rss);
    std::printf("  time ratio %.2f (target at most 2), RSS growth %.1f MB (target under 30)\n",
                small.ms > 0 ? large.ms / small.ms : 0.0, large.rss - small.rss);
    return small.ms > 0 && large.ms > 0 ? 0 : 1;
}
