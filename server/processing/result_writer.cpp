/*
 * Stores the outcome of processing on the meeting, as a finished transcript with its summary or as
 * an error message. Given a job id, both writers act only while the meeting still carries it, and
 * both clear it, which ends the job. Without one they write whatever job is set.
 */
#include "server/processing/result_writer.h"

#include "server/core/crypto.h"
#include "server/core/database.h"
#include "server/processing/summariser.h"

#include <nlohmann/json.hpp>

namespace vorlen::server {

namespace {

// Adds one more placeholder at the end of the WHERE clause, so the job id must be the last
// parameter bound.
std::string jobCondition(const std::optional<std::string>& jobId)
{
    return jobId ? " AND job_id = ?" : "";
}

} // namespace

bool writeReady(Database& db, const std::string& meetingId, const std::optional<std::string>& jobId,
                const nlohmann::ordered_json& transcript)
{
    Transaction tx(db);
    // The update below filters by meeting id alone and relies on this check, so both have to stay
    // in the same transaction.
    auto row =
        db.queryOne("SELECT start, display_name FROM meetings WHERE id = ?" + jobCondition(jobId),
                    jobId ? std::vector<SqlValue>{meetingId, *jobId} : std::vector<SqlValue>{meetingId});
    if (!row)
        return false;
    const auto summary = Summariser::summarise(transcript, row->integer(0), row->text(1));
    std::vector<SqlValue> params = {transcript.value("durationMs", static_cast<std::int64_t>(0)),
                                    transcript.value("language", std::string("en")),
                                    summary.at("topics").dump(),
                                    transcript.dump(),
                                    summary.dump(),
                                    summary.at("title").get<std::string>(),
                                    crypto::nowMs(),
                                    meetingId};
    // Both translation columns are emptied because they belong to the transcript being replaced.
    db.exec("UPDATE meetings SET status = 'ready', error_message = NULL, job_id = NULL, duration_ms = ?, "
            "language = ?, "
            "category_topics = ?, transcript = ?, summary = ?, title = ?, translations = '{}', "
            "segment_translations = '{}', updated_at = ? WHERE id = ?",
            params);
    tx.commit();
    return true;
}

bool writeError(Database& db, const std::string& meetingId, const std::optional<std::string>& jobId,
                const std::string& message)
{
    std::vector<SqlValue> params = {message, crypto::nowMs(), meetingId};
    if (jobId)
        params.emplace_back(*jobId);
    // Check and write are one statement, so no transaction is needed; zero changed rows means the
    // job was outdated. An earlier transcript and summary stay in place.
    return db.exec("UPDATE meetings SET status = 'error', error_message = ?, job_id = NULL, updated_at = ? "
                   "WHERE id = ?" +
                       jobCondition(jobId),
                   params) > 0;
}

} // namespace vorlen::server
