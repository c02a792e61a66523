#pragma once

#include "vorlen_client/framework/latest_flow_runner.h"
#include "vorlen_client/framework/provider_container.h"
#include "vorlen_client/framework/provider_node.h"
#include "vorlen_client/library/meetings_provider.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <memory>
#include <optional>

class QTimer;

namespace vorlen {

class ProcessingPoll;

// Fills the signed-in account's transcript index in the background: it follows the list of all
// meetings, fetches the bundle of each ready meeting not yet indexed at its current `updatedAt`
// (one request at a time, newest meetings first), and drops meetings that left the list. It
// waits while a take is recorded. What an earlier run indexed counts, so a restart goes on where
// it stopped; a bundle that could not be fetched leaves the index as it was and is asked for
// again after a while. Bundles fetched elsewhere (the review) are taken up too.
class TranscriptIndexFiller : public ProviderNode
{
    Q_OBJECT
public:
    static constexpr int retryIntervalMs = 30000;

    explicit TranscriptIndexFiller(ProviderContainer& container);
    ~TranscriptIndexFiller() override;

    // Ready meetings of the list, and how many of them the index holds as they are now.
    int readyCount() const { return int(m_ready.size()); }
    int indexedCount() const;
    bool isFilling() const { return indexedCount() < readyCount(); }
    bool isPaused() const;
    // Tests shorten them rather than wait for the real intervals.
    QTimer* retryTimer() const { return m_retry; }
    QTimer* pollTimer() const;

    // `changed`: the progress or the index's content changed.

private:
    void followStore();
    void takeList();
    void takeBundle(const MeetingBundle& bundle);
    void schedule();
    QCoro::Task<void> fetch(QObject* scope, QString meetingId);

    ProviderContainer& m_container;
    MeetingsFamily::Handle m_list;
    ProcessingPoll* m_poll;
    QTimer* m_retry;
    // Meeting id -> `updatedAt` as indexed, mirroring the index.
    QHash<QString, qint64> m_indexed;
    // Ready meetings of the list in its order: id -> `updatedAt`.
    QList<std::pair<QString, qint64>> m_ready;
    QSet<QString> m_failed;
    std::optional<QString> m_fetching;
    LatestFlowRunner m_flow{this};
};

std::unique_ptr<TranscriptIndexFiller> createTranscriptIndexFiller(ProviderContainer& container);

inline const ProviderDefinition<TranscriptIndexFiller> transcriptIndexFillerProvider{
    &createTranscriptIndexFiller};

} // namespace vorlen
