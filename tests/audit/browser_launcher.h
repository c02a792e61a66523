#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

class QProcess;
class QUrl;

namespace vorlen::test {

// Takes the addresses the app hands to the desktop and opens each in a browser of its own: a
// child program (vorlen_audit_browser) that gets the address on its command line and the app's
// environment, as a real browser started by the desktop would, and that consents as `consentAs`
// once told to go on.
class BrowserLauncher : public QObject
{
    Q_OBJECT

public:
    BrowserLauncher(QString program, QString consentAs);
    ~BrowserLauncher() override;

    const QStringList& opened() const { return m_opened; }
    // The browser of the last address, or none.
    QProcess* browser() const { return m_browser; }
    // Whether the last browser is up and waits for the user.
    bool browserWaits() const;
    // Lets the last browser consent; it then ends.
    void proceed();

public slots:
    void open(const QUrl& url);

private:
    QString m_program;
    QString m_consentAs;
    QStringList m_opened;
    QProcess* m_browser = nullptr;
};

} // namespace vorlen::test
