#pragma once

#include <string>

namespace vorlen::test {

class DevServer;

// The path of an address the server handed out ("http://127.0.0.1:1234/x" gives "/x").
std::string pathOf(const std::string& url);
// The one-time state in the hidden field of a simulated Google page's form; empty when there is none.
std::string formStateOf(const std::string& html);
// Connects Google for the account through a connect code and the consent page; false when any
// step fails.
bool connectGoogle(const DevServer& server, const std::string& token, const std::string& googleEmail);

} // namespace vorlen::test
