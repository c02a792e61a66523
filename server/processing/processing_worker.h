#pragma once

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <thread>

namespace vorlen::server {

class Database;

// Runs processing jobs one at a time on a background thread. A job only writes its result if
// the meeting still carries its job id, so a restart of processing or a fast-forward wins.
class ProcessingWorker
{
public:
    ProcessingWorker(Database& db, std::string mediaDir, std::string workDir);
    ~ProcessingWorker();
    ProcessingWorker(const ProcessingWorker&) = delete;
    ProcessingWorker& operator=(const ProcessingWorker&) = delete;

    void start(); // also picks up meetings left processing by an earlier run
    void enqueue(const std::string& meetingId, const std::string& jobId);
    void stop();
    // While held, queued jobs wait and no new one starts (a test hook); a restart releases it.
    void setHeld(bool held);
    // While set (a test hook), a job that has analysed its tracks waits there, its scratch files
    // written, so that a test can kill the server halfway through a job; a restart clears it.
    void setPauseMidJob(bool pause);
    bool isPausedMidJob();

private:
    struct Job
    {
        std::string meetingId;
        std::string jobId;
    };
    void run();
    void process(const Job& job);

    Database& m_db;
    std::string m_mediaDir;
    std::string m_workDir;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<Job> m_queue;
    bool m_stopping = false;
    bool m_held = false;
    bool m_pauseMidJob = false;
    bool m_pausedMidJob = false;
    std::atomic<bool> m_cancel{false}; // set on stop: a running job is abandoned and redone at the next start
    std::thread m_thread;
};

} // namespace vorlen::server
