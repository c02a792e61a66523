/*
 * Starts the development server from its command line and runs it until a signal or a stop from
 * elsewhere ends it. The main thread blocks the termination signals, binds, prints the address and
 * stays in run, while a second thread waits for a signal and turns it into a stop. The two share
 * runEnded, which tells the waiting thread that run has returned. The exit code is 2 for bad
 * arguments and 1 for an exception.
 */
#include "server/app/server_app.h"

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>
#include <thread>

namespace {

const char* kUsage =
    "usage: vorlen-devserver [--host 127.0.0.1] [--port 8787] --data DIR [--test-hooks]\n"
    "                        [--demo-account EMAIL --demo-password-file FILE]\n"
    "                        [--apertium PATH] [--pocketsphinx PATH] [--child-time-floor-ms N]\n"
    "                        [--upload-limit-kbit N]\n";

// On false, config may be partly filled; main then prints the usage and does not use it.
bool parse(int argc, char** argv, vorlen::server::ServerConfig& config)
{
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Takes the next argument as the value and moves i past it, so the loop does not read it
        // as an option.
        auto value = [&](std::string& out) {
            if (i + 1 >= argc)
                return false;
            out = argv[++i];
            return true;
        };
        std::string text;
        if (arg == "--host") {
            if (!value(config.host))
                return false;
        } else if (arg == "--port") {
            if (!value(text))
                return false;
            char* end = nullptr;
            const long port = std::strtol(text.c_str(), &end, 10);
            if (*end != '\0' || port < 0 || port > 65535)
                return false;
            config.port = static_cast<int>(port);
        } else if (arg == "--data") {
            if (!value(config.dataDir))
                return false;
        } else if (arg == "--test-hooks") {
            config.testHooks = true;
        } else if (arg == "--demo-account") {
            if (!value(config.demoEmail))
                return false;
        } else if (arg == "--demo-password-file") {
            if (!value(config.demoPasswordFile))
                return false;
        } else if (arg == "--apertium") {
            if (!value(config.apertiumProgram))
                return false;
        } else if (arg == "--pocketsphinx") {
            if (!value(config.pocketsphinxProgram))
                return false;
        } else if (arg == "--child-time-floor-ms") {
            if (!value(text))
                return false;
            char* end = nullptr;
            const long ms = std::strtol(text.c_str(), &end, 10);
            // An empty text leaves end at the terminator and would pass the second test, hence the
            // first. A number too big for long is clamped by strtol and fails the range.
            if (text.empty() || *end != '\0' || ms < 1 || ms > 3'600'000)
                return false;
            config.childTimeFloorMs = static_cast<int>(ms);
        } else if (arg == "--upload-limit-kbit") {
            if (!value(text))
                return false;
            char* end = nullptr;
            const long kbit = std::strtol(text.c_str(), &end, 10);
            if (text.empty() || *end != '\0' || kbit < 1 || kbit > 10'000'000)
                return false;
            config.uploadLimitKbit = static_cast<int>(kbit);
        } else {
            return false;
        }
    }
    if (config.dataDir.empty())
        return false;
    // The account and its password file must be given together or not at all.
    return config.demoEmail.empty() == config.demoPasswordFile.empty();
}

} // namespace

int main(int argc, char** argv)
{
    vorlen::server::ServerConfig config;
    if (!parse(argc, argv, config)) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    // Must come before any thread starts: threads inherit this mask, so the signals stay pending
    // until sigwait takes them.
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    // Writing to a closed pipe or socket then fails with an error instead of ending the process.
    std::signal(SIGPIPE, SIG_IGN);
    try {
        vorlen::server::ServerApp app(config);
        const int port = app.bind();
        std::printf("listening on http://%s:%d\n", config.host.c_str(), port);
        // Output to a pipe is buffered, so without this a program waiting for the line might not
        // see it.
        std::fflush(stdout);
        std::atomic<bool> runEnded = false;
        std::thread waiter([&app, &runEnded, signals] {
            int received = 0;
            sigwait(&signals, &received);
            // A signal right after start-up may come before the listener runs, where stopping
            // would be lost and the server would never end.
            while (!runEnded && !app.isListening())
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            if (runEnded)
                return;
            app.stop();
            // The listener can miss a stop that lands between its wait and its accept; the data
            // survives a hard exit as it survives a crash.
            for (int i = 0; i < 300 && !runEnded; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            // Reached after 300 waits of 10 ms, about 3 s; _Exit skips destructors and exit
            // handlers.
            if (!runEnded)
                std::_Exit(0);
        });
        app.run();
        // Set before the signal is sent, so the woken thread sees it and returns without calling
        // stop.
        runEnded = true;
        // The signal thread ends only on a signal; after stop() from elsewhere, send it one.
        pthread_kill(waiter.native_handle(), SIGTERM);
        // The thread uses app and runEnded by reference, so it must end before they are destroyed.
        waiter.join();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "vorlen-devserver: %s\n", e.what());
        return 1;
    }
    return 0;
}
