/*
 * Sets up and tears down the fixture where VorlenApiClient is complete, as unique_ptr needs.
 */
#include "api_test_fixture.h"

#include "vorlen_api_client/vorlen_api_client.h"

namespace vorlen::test {

// m_peer is declared before m_client, so its address is ready here.
ApiTest::ApiTest() : m_client(std::make_unique<VorlenApiClient>(QString::fromStdString(m_peer.baseUrl()))) {}

ApiTest::~ApiTest() = default;

} // namespace vorlen::test
