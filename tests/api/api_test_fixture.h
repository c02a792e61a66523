#pragma once

#include "loopback_http_peer.h"

#include <gtest/gtest.h>
#include <memory>

namespace vorlen {
class VorlenApiClient;
}

namespace vorlen::test {

// Bodies the peer answers with where an operation reads a record.
namespace samples {
inline constexpr const char* meeting =
    R"({"id":"m1","displayName":"Weekly","title":"Weekly","start":1700000000000,"createdAt":1700000000000,"updatedAt":1700000000000})";
inline constexpr const char* user = R"({"id":"u1","email":"ada@example.test","name":"Ada"})";
inline constexpr const char* session =
    R"({"token":"tok","user":{"id":"u1","email":"ada@example.test","name":"Ada"}})";
inline constexpr const char* folder = R"({"id":"f1","name":"Projects","parentId":null,"createdAt":1})";
inline constexpr const char* cue = R"({"id":"c1","positionMs":1500,"kind":"mark"})";
inline constexpr const char* bundle = R"({"meeting":{"id":"m1","start":1,"createdAt":1,"updatedAt":1}})";
inline constexpr const char* teamMember =
    R"({"id":"t1","email":"bo@example.test","name":"Bo","createdAt":1})";
} // namespace samples

// A real HTTP peer on loopback and a client pointed at it.
class ApiTest : public ::testing::Test
{
protected:
    ApiTest();
    ~ApiTest() override;

    LoopbackHttpPeer m_peer;
    std::unique_ptr<VorlenApiClient> m_client;
};

} // namespace vorlen::test
