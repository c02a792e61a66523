#pragma once

#include <QObject>
#include <QStringList>
#include <string>

class QUrl;

namespace vorlen::test {

class DevServer;

// Stands in for the web browser: takes the addresses handed to the system and, when told to,
// does what a user on the consent page does.
class FakeBrowser : public QObject
{
    Q_OBJECT

public:
    explicit FakeBrowser(const DevServer& server);
    ~FakeBrowser() override;

    QStringList opened;
    std::string consentAs; // empty: the user never answers

public slots:
    void open(const QUrl& url);

private:
    const DevServer& m_server;
};

} // namespace vorlen::test
