#pragma once

#include <httplib.h>
#include <string>

namespace vorlen::test {

class DevServer;

// The path of an address the server handed out ("http://127.0.0.1:1234/x" gives "/x").
std::string pathOf(const std::string& url);
// The one-time state in the hidden field of a simulated Google page's form; empty when there is none.
std::string formStateOf(const std::string& html);
// Shows the page as a browser would, then posts its form with these fields and the page's state.
httplib::Result submitForm(httplib::Client& client, const std::string& page, const std::string& fields);
// Connects Google for the account through the consent page; false when any step fails.
bool connectGoogle(const DevServer& server, const std::string& token, const std::string& googleEmail);

} // namespace vorlen::test
