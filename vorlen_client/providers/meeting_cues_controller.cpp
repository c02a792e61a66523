/*
 * Mirrors one meeting's server-side cues in a sorted list. Construction starts load(), which
 * fetches the list, moves cues from the settings store when the server has none, and publishes the
 * result. Adds and removes send their request first and edit the list after the reply. Both paths
 * end in setCues(), which sorts and emits changed().
 */
#include "vorlen_client/providers/meeting_cues_controller.h"

#include "vorlen_api_client/vorlen_api_client.h"
#include "vorlen_client/framework/owned_task.h"
#include "vorlen_client/framework/task_outcome.h"
#include "vorlen_client/providers/api_client_provider.h"
#include "vorlen_client/providers/meeting_cues_provider.h"
#include "vorlen_models/meeting_cue_kind.h"

#include <QSettings>
#include <algorithm>
#include <nlohmann/json.hpp>

namespace vorlen {

namespace {

QList<MeetingCue> sortedByPosition(QList<MeetingCue> cues)
{
    // Stable, so cues at the same position keep their order: 500, 200, 500 becomes 200, then the
    // two 500s as they stood. An appended cue thus lands after its equals.
    std::stable_sort(cues.begin(), cues.end(),
                     [](const MeetingCue& a, const MeetingCue& b) { return a.positionMs < b.positionMs; });
    return cues;
}

} // namespace

MeetingCuesController::MeetingCuesController(ProviderContainer& container, QString meetingId,
                                             SettingsFactory settings)
    : m_container(container), m_meetingId(std::move(meetingId)),
      m_settings(settings ? settings() : std::make_unique<QSettings>())
{
    // QCoro tasks start at once, so load() runs up to its first suspension inside this
    // constructor; the members it uses must already be initialized.
    runOwned(this, load());
}

// Defined here because the header only forward-declares QSettings, which the unique_ptr needs
// complete to delete.
MeetingCuesController::~MeetingCuesController() = default;

void MeetingCuesController::setCues(QList<MeetingCue> cues)
{
    m_cues = sortedByPosition(std::move(cues));
    emit changed();
}

QCoro::Task<QList<MeetingCue>> MeetingCuesController::fetchAndMigrate()
{
    VorlenApiClient& api = apiClient(m_container);
    QList<MeetingCue> cues = co_await whileAlive(this, api.listMeetingCues(m_meetingId));
    co_await whileAlive(this, migrateLegacyIfNeeded(cues));
    // An empty first answer may be out of date once the migration has created cues, so the list is
    // read again; this also happens when nothing was stored.
    if (cues.isEmpty())
        cues = co_await whileAlive(this, apiClient(m_container).listMeetingCues(m_meetingId));
    co_return cues;
}

QCoro::Task<void> MeetingCuesController::load()
{
    // A failed fetch or migration yields no value and ends as an empty, loaded list.
    const std::optional<QList<MeetingCue>> cues = co_await whileAlive(this, valueOrNone(fetchAndMigrate()));
    // Set before setCues(), so that listeners of changed() already see isLoaded() as true.
    m_loaded = true;
    setCues(cues.value_or(QList<MeetingCue>{}));
}

QCoro::Task<void> MeetingCuesController::migrateLegacyIfNeeded(QList<MeetingCue> serverList)
{
    // Cues on the server win: the stored entry is dropped unread, so it is not uploaded on top of
    // them.
    if (!serverList.isEmpty()) {
        clearLegacy();
        co_return;
    }
    const QString stored = m_settings->value(legacyKey(m_meetingId)).toString();
    if (stored.isEmpty())
        co_return;
    QList<MeetingCue> legacy;
    const nlohmann::ordered_json array = nlohmann::ordered_json::parse(stored.toStdString());
    if (!array.is_array())
        throw nlohmann::ordered_json::type_error::create(302, "stored cues are not a list", &array);
    // Every element is converted before the first upload, so a malformed one throws while nothing
    // has been sent.
    for (const nlohmann::ordered_json& element : array)
        legacy.append(MeetingCue::fromJson(element));
    for (const MeetingCue& cue : std::as_const(legacy))
        co_await whileAlive(
            this, apiClient(m_container).createMeetingCue(m_meetingId, cue.kind, cue.positionMs, cue.text));
    clearLegacy();
}

void MeetingCuesController::clearLegacy()
{
    m_settings->remove(legacyKey(m_meetingId));
    // Writes the removal out now instead of leaving it to QSettings' delayed write.
    m_settings->sync();
}

QCoro::Task<MeetingCue> MeetingCuesController::addMark(qint64 positionMs)
{
    return add(MeetingCueKind::mark, positionMs, std::nullopt);
}

QCoro::Task<MeetingCue> MeetingCuesController::addNote(qint64 positionMs, QString text)
{
    return add(MeetingCueKind::note, positionMs, std::move(text));
}

QCoro::Task<MeetingCue> MeetingCuesController::add(MeetingCueKind kind, qint64 positionMs,
                                                   std::optional<QString> text)
{
    // The cue is created whatever becomes of this controller; it is listed only while it lives.
    MeetingCue created = co_await finishThenReport(
        this, apiClient(m_container).createMeetingCue(m_meetingId, kind, positionMs, std::move(text)),
        [this](const MeetingCue& cue) {
            // Copied when the reply arrives, not when the request was sent, so changes that
            // finished in between are kept.
            QList<MeetingCue> cues = m_cues;
            cues.append(cue);
            setCues(std::move(cues));
        });
    co_return created;
}

QCoro::Task<void> MeetingCuesController::remove(QString cueId)
{
    // The lambda may refer to cueId because a coroutine's by-value parameter lives in its frame
    // until the coroutine ends.
    co_await finishThenReport(this, apiClient(m_container).deleteMeetingCue(m_meetingId, cueId),
                              [this, &cueId] {
                                  QList<MeetingCue> cues = m_cues;
                                  cues.removeIf([&cueId](const MeetingCue& cue) { return cue.id == cueId; });
                                  setCues(std::move(cues));
                              });
}

std::unique_ptr<MeetingCuesFamily> createMeetingCuesFamily(ProviderContainer& container,
                                                           MeetingCuesController::SettingsFactory settings)
{
    // The container is held by reference and must outlive the family; the factory is copied and
    // called once for each controller.
    return std::make_unique<MeetingCuesFamily>([&container, settings](const QString& meetingId) {
        return std::make_unique<MeetingCuesController>(container, meetingId, settings);
    });
}

} // namespace vorlen
