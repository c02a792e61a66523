#pragma once

#include "vorlen_client/framework/provider_container.h"
#include "vorlen_client/services/session/session_storage.h"

#include <gtest/gtest.h>
#include <memory>
#include <optional>

namespace vorlen::test {

// A container pointed at a server, with a session store of its own in the real keyring, so
// that tests do not see each other's entries.
class SessionTest : public ::testing::Test
{
protected:
    SessionTest();
    ~SessionTest() override;

    void useServer(const QString& baseUrl);
    ProviderContainer& container() { return *m_container; }

    std::optional<QString> stored(const QString& key);
    void store(const QString& key, const QString& value);
    std::optional<QString> token();
    bool signedIn();

    QString m_service;
    SessionStorage m_storage;
    std::unique_ptr<ProviderContainer> m_container;
};

} // namespace vorlen::test
