#include "vorlen_models/google_browser_login_start.h"

#include "vorlen_models/internal/json_reader.h"

namespace vorlen {

namespace {

GoogleBrowserLoginStart readGoogleBrowserLoginStart(const JsonReader& reader)
{
    GoogleBrowserLoginStart start;
    start.url = reader.string("url");
    // Whoever knows the state can collect the session, so a malformed one is never echoed.
    start.state = reader.secretString("state");
    return start;
}

} // namespace

GoogleBrowserLoginStart GoogleBrowserLoginStart::fromJson(const nlohmann::ordered_json& json,
                                                          const QString& path)
{
    return readDocument(json, path, readGoogleBrowserLoginStart);
}

} // namespace vorlen
