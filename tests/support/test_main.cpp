#include <gmock/gmock.h>

#ifdef VORLEN_TEST_WIDGETS
#include <QApplication>
using TestApplication = QApplication;
#else
#include <QCoreApplication>
using TestApplication = QCoreApplication;
#endif

#ifdef VORLEN_TEST_ENVIRONMENT_HEADER
#include VORLEN_TEST_ENVIRONMENT_HEADER
#endif

#include <csignal>
#include <cstdlib>
#include <string>

int main(int argc, char** argv)
{
    // A peer that answers and closes while a test still writes (a refused upload) fails that write;
    // it must not end the test program, which would leave its servers running.
    std::signal(SIGPIPE, SIG_IGN);
#ifdef VORLEN_TEST_ENVIRONMENT_HEADER
    for (const char* const* entry = kVorlenTestEnvironment; *entry; ++entry) {
        const std::string assignment(*entry);
        const auto equals = assignment.find('=');
        setenv(assignment.substr(0, equals).c_str(), assignment.substr(equals + 1).c_str(), /*overwrite=*/0);
    }
#endif
#ifdef VORLEN_TEST_WIDGETS
    // Also when ctest lists the tests, a step that does not get the tests' environment.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
#endif
    TestApplication app(argc, argv);
    ::testing::InitGoogleMock(&argc, argv);
    return RUN_ALL_TESTS();
}
