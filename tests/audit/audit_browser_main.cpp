// Stands in for the web browser the desktop starts with a page's address: says it is up, waits
// for a line on its input, then does what a user on the consent page does.
//   vorlen_audit_browser URL EMAIL

#include <cctype>
#include <httplib.h>
#include <iostream>
#include <regex>
#include <string>

namespace {

std::string formEncode(const std::string& text)
{
    static const char* digits = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : text) {
        if (std::isalnum(c) || c == '-' || c == '.' || c == '_') {
            out += char(c);
        } else {
            out += '%';
            out += digits[c >> 4];
            out += digits[c & 15];
        }
    }
    return out;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3)
        return 2;
    const std::smatch::string_type url = argv[1];
    std::smatch parts;
    if (!std::regex_match(url, parts, std::regex(R"(http://([^/:]+):(\d+)(/.*))")))
        return 3;
    std::cout << "opened" << std::endl;
    std::string line;
    if (!std::getline(std::cin, line))
        return 4;

    httplib::Client client(parts[1].str(), std::stoi(parts[2].str()));
    client.set_read_timeout(120, 0);
    // A page that sends the browser on (303) is followed once; the page with the form is posted.
    std::string page = parts[3].str();
    auto shown = client.Get(page);
    if (shown && shown->status == 303) {
        page = shown->get_header_value("Location");
        shown = client.Get(page);
    }
    std::smatch state;
    if (!shown || shown->status != 200 ||
        !std::regex_search(shown->body, state, std::regex(R"re(name="state" value="([0-9a-f]+)")re"))) {
        std::cerr << "no consent form at " << page << " (" << (shown ? shown->status : 0) << ")" << std::endl;
        return 5;
    }
    const auto posted = client.Post(page, "email=" + formEncode(argv[2]) + "&state=" + state[1].str(),
                                    "application/x-www-form-urlencoded");
    if (!posted || posted->status >= 400) {
        std::cerr << "consent refused (" << (posted ? posted->status : 0) << ")" << std::endl;
        return 6;
    }
    std::cout << "consented" << std::endl;
    return 0;
}
