#include <QtGlobal>

// Widgets tests run headless, also when ctest lists them before running (that step does not get
// the test's ENVIRONMENT). Runs before main creates the QApplication.
static const bool offscreenPlatform = [] {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    return true;
}();
