#pragma once

#include <string>

namespace vorlen::server {

// The small HTML pages that stand in for Google's sign-in and consent screens.
class GooglePages
{
public:
    static std::string page(const std::string& title, const std::string& bodyHtml);
    // formState is the one-time value the post must carry back (a hidden field "state").
    static std::string form(const std::string& action, const std::string& formState, const std::string& intro,
                            const std::string& email, bool askName, const std::string& button);
    static std::string message(const std::string& title, const std::string& text);
};

} // namespace vorlen::server
