/*
 * Keeps a local transcript index in step with the server's meeting list. followStore() starts over
 * when the account store changes, takeList() turns a list answer into the ready meetings and drops
 * those that are gone, and schedule() picks the next meeting to ask for. fetch() hands the bundle
 * to the store, whose bundleKept signal leads to takeBundle(), where the indexing is done. A
 * meeting counts as done when its `updatedAt` is the same in m_ready and m_indexed.
 */
#include "vorlen_client/library/transcript_index_filler.h"

#include "vorlen_api_client/vorlen_api_client.h"
#include "vorlen_client/framework/owned_task.h"
#include "vorlen_client/library/processing_poll.h"
#include "vorlen_client/library/processing_watch.h"
#include "vorlen_client/providers/api_client_provider.h"
#include "vorlen_client/providers/take_running.h"
#include "vorlen_client/services/local_store/account_store.h"
#include "vorlen_client/services/local_store/local_bundle_store.h"
#include "vorlen_client/services/local_store/transcript_index.h"
#include "vorlen_models/meeting_bundle.h"

#include <QCoroTask>
#include <QTimer>
#include <ranges>

namespace vorlen {

TranscriptIndexFiller::TranscriptIndexFiller(ProviderContainer& container)
    : m_container(container), m_poll(new ProcessingPoll([this] { m_list->invalidate(); }, this)),
      m_retry(new QTimer(this))
{
    m_retry->setSingleShot(true);
    m_retry->setInterval(retryIntervalMs);
    connect(m_retry, &QTimer::timeout, this, [this] {
        // One timer serves every failed meeting: emptying the set lets schedule() pick them again.
        m_failed.clear();
        // The list may have changed on the server while nothing asked for it.
        m_list->invalidate();
        schedule();
    });
    AccountStore& store = container.read(accountStoreProvider);
    connect(&store, &ProviderNode::changed, this, &TranscriptIndexFiller::followStore);
    connect(&store, &AccountStore::bundleKept, this, &TranscriptIndexFiller::takeBundle);
    // The end of a take starts the work again; its start only holds back further requests, and one
    // already running goes on.
    connect(&container.read(takeRunningProvider), &ProviderNode::changed, this,
            &TranscriptIndexFiller::schedule);
    // Set before followStore() runs, which invalidates and reads it.
    m_list =
        container.read(meetingsProvider).watch(MeetingsQuery::forSelection(std::nullopt, SortMode::date, {}));
    connect(m_list.get(), &ProviderNode::changed, this, &TranscriptIndexFiller::takeList);
    followStore();
}

TranscriptIndexFiller::~TranscriptIndexFiller() = default;

// Both stamps must be equal: with a at 10 and b at 20 in m_ready, and a at 10 and b at 15 in
// m_indexed, the count is 1.
int TranscriptIndexFiller::indexedCount() const
{
    int count = 0;
    for (const auto& [id, updatedAt] : m_ready) {
        const auto found = m_indexed.constFind(id);
        if (found != m_indexed.cend() && *found == updatedAt)
            ++count;
    }
    return count;
}

bool TranscriptIndexFiller::isPaused() const
{
    return m_container.read(takeRunningProvider).value();
}

QTimer* TranscriptIndexFiller::pollTimer() const
{
    return m_poll->timer();
}

void TranscriptIndexFiller::followStore()
{
    m_flow.cancel();
    // An id left here would keep schedule() from starting anything, so it goes with the cancelled
    // flow.
    m_fetching.reset();
    m_failed.clear();
    m_indexed.clear();
    m_ready.clear();
    if (TranscriptIndex* index = m_container.read(accountStoreProvider).index()) {
        try {
            // If this throws, m_indexed stays empty and the ready meetings are fetched anew.
            m_indexed = index->indexedMeetings();
        } catch (const std::exception&) {
        }
        // The list shown may be the previous account's: only a list fetched from now on is
        // this account's.
        m_list->invalidate();
    }
    takeList();
}

void TranscriptIndexFiller::takeList()
{
    const AsyncValue<QList<Meeting>>& list = m_list->state();
    m_poll->takeAnswer(list.value ? std::optional(shouldPollProcessing(
                                        *list.value | std::views::transform(&Meeting::status)))
                                  : std::nullopt);
    // Only an answer of the server says what is gone: a failed or loading list keeps the index.
    if (list.value && !list.isLoading() && !list.hasError()) {
        m_ready.clear();
        QSet<QString> listed;
        for (const Meeting& meeting : *list.value) {
            // Taken for every status, so a meeting that is processing again keeps its index entry
            // though it leaves m_ready.
            listed.insert(meeting.id);
            if (meeting.status == MeetingStatus::ready)
                m_ready.append({meeting.id, meeting.updatedAt});
        }
        AccountStore& store = m_container.read(accountStoreProvider);
        if (TranscriptIndex* index = store.index()) {
            // keys() is a copy, so m_indexed can be changed inside the loop.
            for (const QString& id : m_indexed.keys()) {
                if (listed.contains(id))
                    continue;
                try {
                    index->removeMeeting(id);
                    if (LocalBundleStore* bundles = store.bundles())
                        bundles->remove(id);
                    // Reached only when nothing above threw; otherwise the id stays and the next
                    // list answer tries the removal again.
                    m_indexed.remove(id);
                } catch (const std::exception&) {
                }
            }
        }
    }
    emit changed();
    schedule();
}

void TranscriptIndexFiller::takeBundle(const MeetingBundle& bundle)
{
    TranscriptIndex* index = m_container.read(accountStoreProvider).index();
    if (!index || bundle.meeting.status != MeetingStatus::ready)
        return;
    try {
        index->indexBundle(bundle);
        m_indexed.insert(bundle.meeting.id, bundle.meeting.updatedAt);
    } catch (const std::exception&) {
        return;
    }
    emit changed();
}

// Does nothing while a request runs, a take is recorded or there is no index, so any handler may
// call it. Otherwise it starts one request, for the first meeting in m_ready that needs it;
// fetch() or the failure handler calls it again for the next.
void TranscriptIndexFiller::schedule()
{
    if (m_fetching || isPaused() || !m_container.read(accountStoreProvider).index())
        return;
    for (const auto& [id, updatedAt] : m_ready) {
        const auto found = m_indexed.constFind(id);
        if ((found != m_indexed.cend() && *found == updatedAt) || m_failed.contains(id))
            continue;
        m_fetching = id;
        const QString meetingId = id;
        m_flow.run([this, meetingId](QObject* scope) { return fetch(scope, meetingId); },
                   [this, meetingId](const std::exception_ptr&) {
                       m_fetching.reset();
                       // Marked before schedule() runs, or the same meeting would be picked again
                       // at once.
                       m_failed.insert(meetingId);
                       // A running timer is not restarted: after failures at 0 s and 20 s, both
                       // meetings are asked for again at 30 s.
                       if (!m_retry->isActive())
                           m_retry->start();
                       schedule();
                   });
        return;
    }
}

QCoro::Task<void> TranscriptIndexFiller::fetch(QObject* scope, QString meetingId)
{
    MeetingBundle bundle = co_await whileAlive(scope, apiClient(m_container).getMeeting(meetingId));
    m_fetching.reset();
    if (bundle.meeting.status == MeetingStatus::ready) {
        // The bundle is newer than the list it was picked from.
        for (auto& [id, updatedAt] : m_ready) {
            // With 10 in the list and 12 in the bundle, takeBundle() records 12; were m_ready left
            // at 10, schedule() would fetch the meeting again.
            if (id == meetingId)
                updatedAt = bundle.meeting.updatedAt;
        }
    } else {
        // Processing again since the list: the next list says what to do.
        m_failed.insert(meetingId);
        if (!m_retry->isActive())
            m_retry->start();
    }
    // Kept like every fetched bundle; the store hands it back to takeBundle for the index.
    m_container.read(accountStoreProvider).keepBundle(bundle);
    schedule();
}

std::unique_ptr<TranscriptIndexFiller> createTranscriptIndexFiller(ProviderContainer& container)
{
    return std::make_unique<TranscriptIndexFiller>(container);
}

} // namespace vorlen
