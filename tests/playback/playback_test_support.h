#pragma once

#include "dev_server.h"
#include "test_media.h"

#include <QString>
#include <functional>
#include <gtest/gtest.h>
#include <string>

namespace vorlen::test {

bool waitUntil(const std::function<bool()>& condition, int timeoutMs = 20000);

// A signed-in account on a fresh reference server; players play into no sound device.
class PlaybackServerTest : public ::testing::Test
{
protected:
    PlaybackServerTest();

    QString baseUrl() const;
    QString createMeeting(const std::string& name);
    void upload(const QString& meetingId, const std::string& kind, const std::string& bytes,
                const std::string& fileName, const std::string& contentType);

    DevServer m_server;
    std::string m_token;
};

} // namespace vorlen::test
