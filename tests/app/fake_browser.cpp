/*
 * Catches the http and https addresses the process opens through QDesktopServices, records them
 * and, when a consent email is set, requests the address from the test server and submits that
 * email to the redirect's target.
 */
#include "fake_browser.h"

#include "dev_server.h"

#include <QDesktopServices>
#include <QUrl>
#include <httplib.h>

namespace vorlen::test {

FakeBrowser::FakeBrowser(const DevServer& server) : m_server(server)
{
    QDesktopServices::setUrlHandler(QStringLiteral("http"), this, "open");
    QDesktopServices::setUrlHandler(QStringLiteral("https"), this, "open");
}

FakeBrowser::~FakeBrowser()
{
    QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
}

void FakeBrowser::open(const QUrl& url)
{
    opened << url.toString();
    if (consentAs.empty())
        return;
    // Scheme and host are dropped because the client already points at the server.
    const std::string target = url.toString(QUrl::RemoveScheme | QUrl::RemoveAuthority).toStdString();
    auto redirect = m_server.client()->Get(target);
    if (!redirect || redirect->status != 303)
        return;
    std::string email;
    // The form body needs @ escaped: a@b becomes a%40b, other characters pass unchanged.
    for (char c : consentAs)
        email += c == '@' ? std::string("%40") : std::string(1, c);
    m_server.submitForm(redirect->get_header_value("Location"), "email=" + email);
}

} // namespace vorlen::test
