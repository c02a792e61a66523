/*
 * Turns the JSON answer to a start request into a ProcessingStartResult: fromJson passes
 * readDocument the document, its path and the field rules, which treat only the status as
 * optional.
 */
#include "vorlen_models/processing_start_result.h"

#include "vorlen_models/internal/json_reader.h"

namespace vorlen {

namespace {

ProcessingStartResult readProcessingStartResult(const JsonReader& reader)
{
    ProcessingStartResult result;
    result.meetingId = reader.string("meetingId");
    result.jobId = reader.string("jobId");
    result.status = reader.optionalString("status");
    return result;
}

} // namespace

ProcessingStartResult ProcessingStartResult::fromJson(const nlohmann::ordered_json& json, const QString& path)
{
    return readDocument(json, path, readProcessingStartResult);
}

} // namespace vorlen
