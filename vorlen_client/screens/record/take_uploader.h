#pragma once

#include "vorlen_client/framework/provider_container.h"
#include "vorlen_client/framework/provider_node.h"
#include "vorlen_client/services/recording/take_records.h"

#include <QCoro/QCoroFwd>
#include <QList>
#include <QString>
#include <chrono>
#include <exception>
#include <optional>

class QTimer;

namespace vorlen {

// Brings the takes recorded without the server (and those the person asks to upload after a
// crash) to the server in the background: creates the meeting when it has none, uploads the files
// through the recording screen's own finishing steps, starts processing, and then deletes the
// local files. One take at a time. A take whose server cannot be reached is tried again when the
// network comes back and after a growing pause; one the server refuses (4xx) waits for the
// person. Everything it knows lies on disk, so an app started again carries on.
class TakeUploader : public ProviderNode
{
    Q_OBJECT
public:
    struct Entry
    {
        StoredTake stored;
        bool uploading = false;
    };

    static constexpr std::chrono::milliseconds kFirstRetryDelay{5000};
    static constexpr std::chrono::milliseconds kLongestRetryDelay{300000};

    explicit TakeUploader(ProviderContainer& container);
    ~TakeUploader() override;

    // The pause after `failures` failed attempts in a row (1, 2, ...): doubling from `first`,
    // never above `longest`.
    static std::chrono::milliseconds retryDelay(int failures,
                                                std::chrono::milliseconds first = kFirstRetryDelay,
                                                std::chrono::milliseconds longest = kLongestRetryDelay);

    // Tests: shorter pauses (the timer is the real one).
    void setRetryDelays(std::chrono::milliseconds first, std::chrono::milliseconds longest);
    QTimer* retryTimer() const { return m_retryTimer; }
    // Tools and tests: nothing starts while held (the screenshots draw the queue as it waits).
    void setHeld(bool held);
    int failuresInARow() const { return m_failures; }

    const QList<Entry>& entries() const { return m_entries; }
    std::optional<Entry> entry(const QString& takeId) const;

    // Reads the takes on disk again and uploads what waits.
    void reload();
    // "Upload now" / "Upload what was saved": tries the take at once, whatever stopped it.
    void uploadNow(const QString& takeId);
    // Deletes the take's local files and record.
    void remove(const QString& takeId);

private:
    void pump();
    void scheduleRetry();
    void onReachabilityChanged();
    QCoro::Task<void> uploadFlow(StoredTake stored);
    QCoro::Task<void> uploadSteps(StoredTake stored);
    void afterFailure(const StoredTake& stored, std::exception_ptr error);
    void replace(const StoredTake& stored);

    ProviderContainer& m_container;
    QList<Entry> m_entries;
    std::optional<QString> m_uploadingId;
    QTimer* m_retryTimer;
    int m_failures = 0;
    bool m_held = false;
    std::chrono::milliseconds m_firstDelay = kFirstRetryDelay;
    std::chrono::milliseconds m_longestDelay = kLongestRetryDelay;
};

inline const ProviderDefinition<TakeUploader> takeUploaderProvider{
    [](ProviderContainer& container) { return std::make_unique<TakeUploader>(container); }};

} // namespace vorlen
