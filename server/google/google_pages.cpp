/*
 * Builds complete HTML documents as strings for the simulated Google screens. form makes the inner
 * part of a page and its result goes into page as bodyHtml, while message wraps plain text in a
 * paragraph and calls page itself.
 */
#include "server/google/google_pages.h"

#include "server/http/responses.h"

namespace vorlen::server {

// The title is escaped here, but bodyHtml is inserted as it stands, so callers must have escaped
// any outside text in it.
std::string GooglePages::page(const std::string& title, const std::string& bodyHtml)
{
    return "<!doctype html><html lang=\"en\"><head><meta charset=\"utf-8\"><title>" + htmlEscape(title) +
           "</title><style>body{font-family:sans-serif;background:#16181d;color:#e8e8ea;display:flex;"
           "justify-content:center;padding-top:10vh}main{max-width:420px;background:#22252c;padding:32px;"
           "border-radius:12px}label{display:block;margin-top:12px}input{width:100%;padding:8px;margin-top:"
           "4px;"
           "box-sizing:border-box}button{margin-top:20px;padding:10px "
           "24px;font-size:16px}small{color:#9aa0a6}"
           "</style></head><body><main><h1>" +
           htmlEscape(title) + "</h1>" + bodyHtml +
           "<p><small>vorlen development server: Google is simulated here; nothing is sent to Google."
           "</small></p></main></body></html>";
}

// Every argument that ends up in the markup is escaped, attribute values included; a quote in
// email would otherwise end the value early. The browser posts state, email and, if asked for,
// name.
std::string GooglePages::form(const std::string& action, const std::string& formState,
                              const std::string& intro, const std::string& email, bool askName,
                              const std::string& button)
{
    std::string html =
        "<p>" + htmlEscape(intro) + "</p><form method=\"post\" action=\"" + htmlEscape(action) +
        "\"><input type=\"hidden\" name=\"state\" value=\"" + htmlEscape(formState) +
        "\"><label>Google account email<input name=\"email\" type=\"email\" required value=\"" +
        htmlEscape(email) + "\"></label>";
    if (askName)
        html += "<label>Name<input name=\"name\" required value=\"Google User\"></label>";
    html += "<button type=\"submit\">" + htmlEscape(button) + "</button></form>";
    return html;
}

// Takes plain text, not HTML: a tag in it would show up as characters.
std::string GooglePages::message(const std::string& title, const std::string& text)
{
    return page(title, "<p>" + htmlEscape(text) + "</p>");
}

} // namespace vorlen::server
