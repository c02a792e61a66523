/*
 * Turns uploaded recordings into stored transcripts, one job after another, on a single background
 * thread. enqueue fills a queue that run empties; process then analyses the tracks, recognises
 * their words and writes either a result or an error message. The queue and the flags share one
 * mutex and one condition variable, while the cancel flag is atomic so that a running recogniser
 * can poll it without the lock. The queue lives only in memory: start rebuilds it from the
 * meetings still marked as processing.
 */
#include "server/processing/processing_worker.h"

#include "server/core/database.h"
#include "server/media/media_store.h"
#include "server/processing/recogniser.h"
#include "server/processing/result_writer.h"
#include "server/processing/track_analysis.h"
#include "server/processing/transcript_builder.h"
#include "server/processing/wav_reader.h"

#include <filesystem>
#include <nlohmann/json.hpp>

namespace vorlen::server {

namespace {
// Carries the reason out of the track loop, so that a timeout gets its own message.
struct RecogniserFailed
{
    bool timedOut = false;
};
// The server is stopping: the meeting keeps its job and is processed again at the next start.
struct Abandoned
{};
} // namespace

ProcessingWorker::ProcessingWorker(Database& db, std::string mediaDir, std::string workDir)
    : m_db(db), m_mediaDir(std::move(mediaDir)), m_workDir(std::move(workDir))
{}

// The thread uses the members, so it must be joined before they are destroyed.
ProcessingWorker::~ProcessingWorker()
{
    stop();
}

// Jobs are queued again under their stored ids, so process still finds them current. Call it once;
// the thread starts only after the old jobs are in line.
void ProcessingWorker::start()
{
    // In the order they were requested, as the earlier run would have taken them.
    for (const auto& row :
         m_db.query("SELECT id, job_id FROM meetings WHERE status = 'processing' AND job_id IS NOT NULL "
                    "ORDER BY updated_at, rowid"))
        enqueue(row.text(0), row.text(1));
    m_thread = std::thread([this] { run(); });
}

void ProcessingWorker::enqueue(const std::string& meetingId, const std::string& jobId)
{
    {
        std::lock_guard guard(m_mutex);
        m_queue.push_back({meetingId, jobId});
    }
    // One wake-up is enough, since only the worker thread waits. If it is paused inside a job, it
    // goes back to sleep and run finds the new entry later.
    m_wake.notify_one();
}

// Can be called again: the second time there is no thread left to join. Jobs still queued are not
// run; their rows remain marked as processing for the next start.
void ProcessingWorker::stop()
{
    {
        // Set under the lock so that the worker cannot miss it between testing its condition and
        // falling asleep.
        std::lock_guard guard(m_mutex);
        m_stopping = true;
    }
    m_cancel = true;
    m_wake.notify_all();
    if (m_thread.joinable())
        m_thread.join();
}

// Affects only the taking of the next job; one already running carries on.
void ProcessingWorker::setHeld(bool held)
{
    {
        std::lock_guard guard(m_mutex);
        m_held = held;
    }
    m_wake.notify_all();
}

void ProcessingWorker::setPauseMidJob(bool pause)
{
    {
        std::lock_guard guard(m_mutex);
        m_pauseMidJob = pause;
    }
    m_wake.notify_all();
}

bool ProcessingWorker::isPausedMidJob()
{
    std::lock_guard guard(m_mutex);
    return m_pausedMidJob;
}

void ProcessingWorker::run()
{
    for (;;) {
        Job job;
        {
            std::unique_lock guard(m_mutex);
            m_wake.wait(guard, [this] { return m_stopping || (!m_held && !m_queue.empty()); });
            // Tested before the queue, so stopping does not wait for the remaining jobs.
            if (m_stopping)
                return;
            job = m_queue.front();
            m_queue.pop_front();
        }
        // Runs without the lock, so enqueue and stop do not block for the length of a job.
        process(job);
    }
}

void ProcessingWorker::process(const Job& job)
{
    const auto current =
        m_db.queryOne("SELECT 1 FROM meetings WHERE id = ? AND job_id = ?", {job.meetingId, job.jobId});
    if (!current)
        return; // replaced by a newer request, finished by a test hook, or deleted
    const auto microphone = findMedia(m_db, m_mediaDir, job.meetingId, "microphone");
    const auto system = findMedia(m_db, m_mediaDir, job.meetingId, "system");
    if (!microphone) {
        writeError(m_db, job.meetingId, job.jobId, "No microphone recording was uploaded for this meeting.");
        return;
    }
    // Named after the job, so a job that is run again after a restart uses the same directory.
    const std::string work = m_workDir + "/" + job.jobId;
    std::error_code ec;
    std::filesystem::create_directories(work, ec);
    // Without a recogniser the job still succeeds: words stays unset in each track and the builder
    // gets the analysis alone.
    const bool recogniser = Recogniser::available();
    try {
        std::vector<SpeakerTrack> tracks;
        tracks.push_back(
            {"speaker_1", "You", TrackAnalysis::analyse(microphone->path, work + "/microphone.wav"), {}});
        if (system) {
            try {
                tracks.push_back(
                    {"speaker_2", "Others", TrackAnalysis::analyse(system->path, work + "/system.wav"), {}});
            } catch (const WavError&) {
                // An unreadable system track leaves the microphone's transcript intact.
            }
        }
        {
            std::unique_lock guard(m_mutex);
            if (m_pauseMidJob) {
                m_pausedMidJob = true;
                // The wait releases the mutex, so the hooks and stop can still get in, and
                // stopping ends the pause as well.
                m_wake.wait(guard, [this] { return m_stopping || !m_pauseMidJob; });
                m_pausedMidJob = false;
                if (m_stopping)
                    throw Abandoned();
            }
        }
        if (recogniser) {
            for (auto& t : tracks) {
                if (t.track.speech.empty()) {
                    // An empty list means "recognised, nothing said", unlike the unset value left
                    // when no recogniser is available. It also spares a run on a track without
                    // speech.
                    t.words = std::vector<RecognisedWord>{};
                    continue;
                }
                bool timedOut = false;
                t.words = Recogniser::recognise(t.track.speechWavPath, &m_cancel, &timedOut);
                // Checked before the missing result, because a run cut short by stop would
                // otherwise be stored as a failure. Abandoned writes nothing, so the meeting stays
                // marked as processing.
                if (m_cancel)
                    throw Abandoned();
                if (!t.words)
                    throw RecogniserFailed{timedOut};
            }
        }
        writeReady(m_db, job.meetingId, job.jobId, TranscriptBuilder::build(tracks));
    } catch (const Abandoned&) {
    } catch (const RecogniserFailed& e) {
        writeError(m_db, job.meetingId, job.jobId,
                   e.timedOut ? "The speech recogniser did not finish in time on this recording."
                              : "The speech recogniser failed on this recording.");
    } catch (const WavError& e) {
        writeError(m_db, job.meetingId, job.jobId,
                   std::string("The recording could not be processed: ") + e.what() +
                       ". This development server reads WAV and MP3 recordings only.");
    } catch (const std::exception&) {
        writeError(m_db, job.meetingId, job.jobId, "Processing failed on this development server.");
    }
    // Reached after success, failure and abandonment alike; an abandoned job starts over from the
    // uploaded media.
    std::filesystem::remove_all(work, ec);
}

} // namespace vorlen::server
