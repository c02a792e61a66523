#pragma once

#include "dev_server.h"
#include "vorlen_client/framework/provider_container.h"
#include "vorlen_client/library/meeting_bundle_query.h"
#include "vorlen_client/models/calendar_event_input.h"
#include "vorlen_client/screens/review/summary/calendar_editor_entry.h"
#include "vorlen_models/calendar_event_draft.h"

#include <QList>
#include <QObject>
#include <QStringList>
#include <QUrl>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <utility>

namespace vorlen::test {

// Stands in for the calendar editor: records what it was opened with and answers from a script
// (none = dismissed). Answers at once, like a sheet the user confirmed.
struct EditorScript
{
    QList<std::optional<CalendarEventInput>> answers;
    QList<std::pair<QString, std::optional<CalendarEventDraft>>> calls;
};
CalendarEditorEntry scriptedEditor(std::shared_ptr<EditorScript> script);

// Catches what the app would open in the browser.
class UrlRecorder : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> opened;
    Q_INVOKABLE void open(const QUrl& url) { opened.append(url); }
};

// Every text the message bar is asked to show, in order.
class MessageLog
{
public:
    explicit MessageLog(ProviderContainer& container);
    const QStringList& texts() const { return m_texts; }
    void clear() { m_texts.clear(); }

private:
    QStringList m_texts;
};

// A container signed in against a fresh reference server.
class SummaryServerTest : public ::testing::Test
{
protected:
    SummaryServerTest();
    ~SummaryServerTest() override;

    // The user's Google connection through the simulated consent page; then the status is read.
    void connectGoogle();
    // The consent alone: the app has not asked for the status yet.
    void allowGoogleOnServer();
    // Waits for the Google status provider's next value.
    bool loadGoogleStatus();
    // A meeting finished with the server's sample conversation (summary, actions, proposals).
    QString createReadyMeeting(const std::string& name = "Planning");
    nlohmann::json outbox(const std::string& kind) const;

    DevServer m_server;
    std::string m_token;
    std::unique_ptr<ProviderContainer> m_container;
    std::unique_ptr<MessageLog> m_messages;
};

bool waitUntil(const std::function<bool()>& condition, int timeoutMs = 20000);
CalendarEventInput allDayInput(const QString& title, QDate day);

} // namespace vorlen::test
