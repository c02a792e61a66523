#pragma once

#include "dev_server.h"

#include <QString>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

class QWidget;

namespace vorlen {
class ProviderContainer;
}

namespace vorlen::test {

// The app's container against a fresh reference server, with its own settings store and no
// Secret Service: the session lives for the run only, as on a desktop without a keyring.
class AppTest : public ::testing::Test
{
protected:
    AppTest();
    ~AppTest() override;

    // A container pointed at the server; theme, language and upload compression stored in this
    // test's own settings.
    std::unique_ptr<ProviderContainer> makeContainer() const;
    QString settingsPath() const;
    // Signs the container in as a new verified user; returns the token.
    QString signIn(ProviderContainer& container, const std::string& email);

    DevServer m_server;
    QTemporaryDir m_settingsDir;
};

bool waitUntil(const std::function<bool()>& condition, int timeoutMs = 20000);

// What a screen reader does with a switch, check box or checkable row: its Toggle action, which
// calls toggle() (toggled is emitted, clicked is not).
void toggleAsAssistiveTechnology(QWidget* control);

} // namespace vorlen::test
