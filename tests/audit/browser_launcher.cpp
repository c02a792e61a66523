/*
 * Takes over the http and https addresses given to QDesktopServices and starts a child program for
 * each. The child reports a line and waits; browserWaits sees that line, and proceed then writes
 * the one it waits for.
 */
#include "browser_launcher.h"

#include <QDesktopServices>
#include <QProcess>
#include <QUrl>

namespace vorlen::test {

BrowserLauncher::BrowserLauncher(QString program, QString consentAs)
    : m_program(std::move(program)), m_consentAs(std::move(consentAs))
{
    // Qt calls the handler by its name, so open must stay a slot.
    QDesktopServices::setUrlHandler(QStringLiteral("http"), this, "open");
    QDesktopServices::setUrlHandler(QStringLiteral("https"), this, "open");
}

BrowserLauncher::~BrowserLauncher()
{
    QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    // A child still waiting for its line would not end by itself.
    if (m_browser && m_browser->state() != QProcess::NotRunning) {
        m_browser->kill();
        m_browser->waitForFinished(30000);
    }
}

bool BrowserLauncher::browserWaits() const
{
    return m_browser && m_browser->state() == QProcess::Running && m_browser->canReadLine();
}

void BrowserLauncher::proceed()
{
    if (m_browser)
        m_browser->write("go\n");
}

void BrowserLauncher::open(const QUrl& url)
{
    m_opened << url.toString();
    m_browser = new QProcess(this);
    m_browser->setProcessChannelMode(QProcess::SeparateChannels);
    m_browser->start(m_program, {url.toString(), m_consentAs});
}

} // namespace vorlen::test
