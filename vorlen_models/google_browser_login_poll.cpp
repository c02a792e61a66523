/*
 * Reads one poll answer in which no key is required: a missing or null ready gives false, and a
 * missing or null token or user gives none.
 */
#include "vorlen_models/google_browser_login_poll.h"

#include "vorlen_models/internal/json_reader.h"
#include "vorlen_models/internal/record_readers.h"

namespace vorlen {

namespace {

GoogleBrowserLoginPoll readGoogleBrowserLoginPoll(const JsonReader& reader)
{
    GoogleBrowserLoginPoll poll;
    poll.ready = reader.flag("ready");
    // The secret variant keeps a wrongly typed token's value out of the error text.
    poll.token = reader.optionalSecretString("token");
    poll.user = reader.optionalObject("user", readUser);
    return poll;
}

} // namespace

GoogleBrowserLoginPoll GoogleBrowserLoginPoll::fromJson(const nlohmann::ordered_json& json,
                                                        const QString& path)
{
    return readDocument(json, path, readGoogleBrowserLoginPoll);
}

} // namespace vorlen
