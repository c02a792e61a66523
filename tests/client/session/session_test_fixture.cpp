/*
 * Gives each test a keyring service name of its own and builds a provider container that uses this
 * name and a given server address. The test reads and writes the keyring through its own storage
 * object, while the code under test uses another one on the same service, so each sees the other's
 * entries. useServer must run before anything that reads the container.
 */
#include "session_test_fixture.h"

#include "run_task.h"
#include "vorlen_client/providers/api_client_provider.h"
#include "vorlen_client/providers/auth_providers.h"

#include <QUuid>

namespace vorlen::test {

// m_service has to stay declared before m_storage, which is built from it.
SessionTest::SessionTest()
    : m_service(QStringLiteral("vorlen-test-") + QUuid::createUuid().toString(QUuid::WithoutBraces)),
      m_storage(m_service)
{}

SessionTest::~SessionTest()
{
    // An exception leaving a destructor would end the whole test program, so a failed clean-up is
    // swallowed.
    try {
        runTask(m_storage.remove(SessionStorage::tokenKey));
        runTask(m_storage.remove(SessionStorage::userKey));
    } catch (...) {
    }
}

void SessionTest::useServer(const QString& baseUrl)
{
    m_container = std::make_unique<ProviderContainer>();
    m_container->overrideWith(apiBaseUrlProvider, [baseUrl](ProviderContainer&) {
        return std::make_unique<StateProvider<QString>>(baseUrl);
    });
    // Copied so that the factories hold the name itself and not a pointer to the fixture.
    const QString service = m_service;
    m_container->overrideWith(sessionStorageProvider, [service](ProviderContainer&) {
        return std::make_unique<AsyncProvider<std::shared_ptr<SessionStorage>>>(
            [service](ProviderScope) -> QCoro::Task<std::shared_ptr<SessionStorage>> {
                co_return std::make_shared<SessionStorage>(service);
            });
    });
}

std::optional<QString> SessionTest::stored(const QString& key)
{
    return runTask(m_storage.readEntry(key));
}

void SessionTest::store(const QString& key, const QString& value)
{
    runTask(m_storage.write(key, value));
}

std::optional<QString> SessionTest::token()
{
    return m_container->read(authTokenProvider).value();
}

// A token without a user, or the reverse, also fails the running test.
bool SessionTest::signedIn()
{
    const bool hasToken = m_container->read(authTokenProvider).value().has_value();
    const bool hasUser = m_container->read(authUserProvider).value().has_value();
    EXPECT_EQ(hasToken, hasUser) << "token and user must be set together";
    return hasToken && hasUser;
}

} // namespace vorlen::test
