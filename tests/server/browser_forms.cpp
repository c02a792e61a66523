#include "browser_forms.h"

#include "dev_server.h"

#include <regex>

namespace vorlen::test {

std::string pathOf(const std::string& url)
{
    const auto scheme = url.find("://");
    return url.substr(url.find('/', scheme + 3));
}

std::string formStateOf(const std::string& html)
{
    std::smatch match;
    return std::regex_search(html, match, std::regex(R"re(name="state" value="([0-9a-f]+)")re"))
               ? match[1].str()
               : std::string();
}

httplib::Result submitForm(httplib::Client& client, const std::string& page, const std::string& fields)
{
    auto html = client.Get(page);
    if (!html || html->status != 200)
        return html;
    return client.Post(page, fields + "&state=" + formStateOf(html->body),
                       "application/x-www-form-urlencoded");
}

bool connectGoogle(const DevServer& server, const std::string& token, const std::string& googleEmail)
{
    const auto session = server.call("POST", "/v1/google/auth/session", token);
    if (session.status != 200)
        return false;
    auto client = server.client();
    auto redirect = client->Get(pathOf(session.body["url"]));
    if (!redirect || redirect->status != 303)
        return false;
    std::string email;
    for (char c : googleEmail)
        email += c == '@' ? std::string("%40") : std::string(1, c);
    auto allowed = submitForm(*client, redirect->get_header_value("Location"), "email=" + email);
    return allowed && allowed->status == 200;
}

} // namespace vorlen::test
