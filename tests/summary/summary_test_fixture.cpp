#include "summary_test_fixture.h"

#include "run_task.h"
#include "vorlen_client/library/meetings_provider.h"
#include "vorlen_client/providers/api_client_provider.h"
#include "vorlen_client/providers/auth_providers.h"
#include "vorlen_client/providers/message_bar.h"
#include "vorlen_models/user.h"

#include <QCoroTask>
#include <QDeadlineTimer>
#include <QTest>
#include <httplib.h>

namespace vorlen::test {

namespace {

QCoro::Task<std::optional<CalendarEventInput>> answerFrom(std::shared_ptr<EditorScript> script, QString title,
                                                          std::optional<CalendarEventDraft> draft)
{
    // The call is recorded before the answer is chosen, so dismissed openings count too.
    script->calls.append({title, draft});
    // Answers are used up from the front. With one queued, the first opening gets it and a second
    // gets nullopt; the check also keeps takeFirst off an empty list.
    std::optional<CalendarEventInput> answer =
        script->answers.isEmpty() ? std::nullopt : script->answers.takeFirst();
    co_return answer;
}

} // namespace

CalendarEditorEntry scriptedEditor(std::shared_ptr<EditorScript> script)
{
    // The closure shares ownership of the script, and the test keeps its own pointer to read the
    // calls afterwards.
    return [script](QString title, std::optional<CalendarEventDraft> draft) {
        return answerFrom(script, std::move(title), std::move(draft));
    };
}

MessageLog::MessageLog(ProviderContainer& container)
{
    MessageBar& bar = container.read(messageBarProvider);
    // The connection ends with the bar, not with the log, and the lambda holds the log's address.
    // The log must therefore stay in place while the bar can still change.
    QObject::connect(&bar, &ProviderNode::changed, &bar, [this, &bar] { m_texts.append(bar.text()); });
}

SummaryServerTest::SummaryServerTest()
{
    m_token = m_server.signUp("summary@example.test");
    m_container = std::make_unique<ProviderContainer>();
    m_container->read(apiBaseUrlProvider).set(QStringLiteral("http://127.0.0.1:%1").arg(m_server.port()));
    const DevServer::Reply me = m_server.call("GET", "/v1/auth/me", m_token);
    // The raw reply is parsed again as ordered_json, which keeps the keys in the order the server
    // sent them.
    m_container->read(authUserProvider).set(User::fromJson(nlohmann::ordered_json::parse(me.raw)));
    m_container->read(authTokenProvider).set(QString::fromStdString(m_token));
    m_messages = std::make_unique<MessageLog>(*m_container);
}

// Members go in reverse order of declaration: the log, then the container, and the server last, so
// the container does not outlive the server it talks to.
SummaryServerTest::~SummaryServerTest() = default;

void SummaryServerTest::connectGoogle()
{
    allowGoogleOnServer();
    // Drops a status loaded before the consent, so that the next read asks the server again.
    m_container->read(googleStatusProvider).invalidate();
    ASSERT_TRUE(loadGoogleStatus());
}

void SummaryServerTest::allowGoogleOnServer()
{
    auto client = m_server.client();
    auto redirect = client->Get("/v1/google/auth?token=" + m_token);
    ASSERT_TRUE(redirect);
    // The redirect must arrive unfollowed, because its Location header is the address of the
    // consent form submitted below.
    ASSERT_EQ(redirect->status, 303);
    // The consent page, shown then answered, as a browser would.
    ASSERT_EQ(
        m_server.submitForm(redirect->get_header_value("Location"), "email=summary.g%40gmail.test").status,
        200);
}

bool SummaryServerTest::loadGoogleStatus()
{
    return runTask(m_container->read(googleStatusProvider).result()).connected;
}

QString SummaryServerTest::createReadyMeeting(const std::string& name)
{
    const auto created = m_server.call("POST", "/v1/meetings", m_token,
                                       nlohmann::json{{"displayName", name},
                                                      {"folderId", nullptr},
                                                      {"includeCamera", false},
                                                      {"includeSystemAudio", false}});
    // ASSERT macros need a void function, so this helper uses EXPECT and adds the raw reply to
    // explain a failure.
    EXPECT_EQ(created.status, 201) << created.raw;
    const std::string id = created.body["id"];
    const auto done = m_server.call("POST", "/__test/process/" + id + "/complete");
    EXPECT_EQ(done.status, 200) << done.raw;
    return QString::fromStdString(id);
}

nlohmann::json SummaryServerTest::outbox(const std::string& kind) const
{
    // Starting from an empty array lets callers use empty() and size() even when nothing matches.
    nlohmann::json found = nlohmann::json::array();
    for (const auto& message : m_server.call("GET", "/__test/outbox").body) {
        if (message["kind"] == kind)
            found.push_back(message);
    }
    return found;
}

// Waiting through qWait keeps the event loop running, so replies and timers can make the condition
// true. The condition is called repeatedly, about every 20 ms, and once more at the end to catch a
// change during the last wait.
bool waitUntil(const std::function<bool()>& condition, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!condition() && !deadline.hasExpired())
        QTest::qWait(20);
    return condition();
}

CalendarEventInput allDayInput(const QString& title, QDate day)
{
    CalendarEventInput input;
    input.title = title;
    input.start = QDateTime(day, QTime(0, 0));
    // A one-day event ends on the day it starts: 2030-03-04 gives midnight of that day for both,
    // and the mail shows that date twice.
    input.end = input.start;
    input.mode = CalendarEventMode::allDay;
    return input;
}

} // namespace vorlen::test
