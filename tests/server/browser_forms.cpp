/*
 * Plays the browser's part in the server's Google pages: connectGoogle asks for a session, fetches
 * its address, reads the 303 target without following it and submits the form there.
 */
#include "browser_forms.h"

#include "dev_server.h"

#include <httplib.h>
#include <regex>

namespace vorlen::test {

std::string pathOf(const std::string& url)
{
    const auto scheme = url.find("://");
    // Searching past "://" skips the scheme's slashes; an address without a path makes substr
    // throw.
    return url.substr(url.find('/', scheme + 3));
}

std::string formStateOf(const std::string& html)
{
    std::smatch match;
    return std::regex_search(html, match, std::regex(R"re(name="state" value="([0-9a-f]+)")re"))
               ? match[1].str()
               : std::string();
}

bool connectGoogle(const DevServer& server, const std::string& token, const std::string& googleEmail)
{
    const auto session = server.call("POST", "/v1/google/auth/session", token);
    if (session.status != 200)
        return false;
    auto redirect = server.client()->Get(pathOf(session.body["url"]));
    if (!redirect || redirect->status != 303)
        return false;
    // Only '@' is escaped, so the address must hold no '+' or '&'.
    std::string email;
    for (char c : googleEmail)
        email += c == '@' ? std::string("%40") : std::string(1, c);
    return server.submitForm(redirect->get_header_value("Location"), "email=" + email).status == 200;
}

} // namespace vorlen::test
