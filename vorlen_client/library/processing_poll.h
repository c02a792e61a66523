#pragma once

#include <QObject>
#include <functional>
#include <optional>

class QTimer;

namespace vorlen {

// Refetches what a page shows while the server is still processing some of it. It goes by the
// last status it KNOWS: a refetch that failed, or one still on its way, says nothing about
// processing, so a network blip keeps the poll going and the next good answer takes over.
// Nothing is refetched while the page is hidden.
class ProcessingPoll : public QObject
{
public:
    static constexpr int intervalMs = 4000;

    explicit ProcessingPoll(std::function<void()> refetch, QObject* parent = nullptr);
    ~ProcessingPoll() override;

    // What the latest answer says: whether anything in it is still processing, or none when
    // there is no answer (loading, or the refetch failed), which keeps what was known.
    void takeAnswer(std::optional<bool> processing);
    // Another subject (another meeting, another list): what was known of the old one is
    // forgotten until its first answer.
    void forget();
    void setShown(bool shown);
    bool isShown() const { return m_shown; }

    // Refetching at each tick: shown, and last known to be processing.
    bool isPolling() const;
    // Tests shorten it rather than wait for the real interval.
    QTimer* timer() const { return m_timer; }

private:
    void tick();
    void syncTimer();

    std::function<void()> m_refetch;
    QTimer* m_timer;
    bool m_shown = true;
    bool m_processing = false;
};

} // namespace vorlen
