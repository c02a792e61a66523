// A program that captures the default microphone the way a call application (or a level meter)
// does, for the call-detection tests and benchmark:
//   vorlen_capture_probe [--property=KEY=VALUE]... [--peak-detect] [--corked] [--rate=HZ]
// It prints "ready NS" once the server has the stream (NS: CLOCK_MONOTONIC in nanoseconds, to
// time what follows from another process), "corked"/"uncorked" after each change asked for on
// standard input ("cork", "uncork" lines), and ends when standard input closes.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <pulse/context.h>
#include <pulse/proplist.h>
#include <pulse/stream.h>
#include <pulse/thread-mainloop.h>
#include <string>
#include <time.h>

namespace {

// Global because the callbacks are registered without user data and still have to wake the main
// thread.
pa_threaded_mainloop* g_loop = nullptr;

void signalLoop(pa_context*, void*)
{
    pa_threaded_mainloop_signal(g_loop, 0);
}

void signalStream(pa_stream*, void*)
{
    pa_threaded_mainloop_signal(g_loop, 0);
}

// Throws the audio away so that the stream keeps flowing. A peek with a size above 0 has to be
// dropped even when its data pointer is null, which marks a hole in the recording; a size of 0
// means there is nothing to drop.
void dropData(pa_stream* stream, size_t, void*)
{
    const void* data = nullptr;
    size_t size = 0;
    while (pa_stream_readable_size(stream) > 0 && pa_stream_peek(stream, &data, &size) == 0 && size > 0)
        pa_stream_drop(stream);
}

void onCork(pa_stream*, int, void*)
{
    pa_threaded_mainloop_signal(g_loop, 0);
}

int fail(const char* what)
{
    std::fprintf(stderr, "capture probe: %s\n", what);
    return 1;
}

} // namespace

int main(int argc, char** argv)
{
    pa_proplist* properties = pa_proplist_new();
    pa_stream_flags_t flags = PA_STREAM_ADJUST_LATENCY;
    unsigned rate = 48000;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        // 11 is the length of "--property=", so "--property=media.name=x" passes on
        // "media.name=x".
        if (argument.rfind("--property=", 0) == 0 && pa_proplist_setp(properties, argument.c_str() + 11) != 0)
            return fail("a property is KEY=VALUE");
        if (argument == "--peak-detect")
            flags = static_cast<pa_stream_flags_t>(flags | PA_STREAM_PEAK_DETECT);
        if (argument == "--corked")
            flags = static_cast<pa_stream_flags_t>(flags | PA_STREAM_START_CORKED);
        if (argument.rfind("--rate=", 0) == 0)
            rate = static_cast<unsigned>(std::strtoul(argument.c_str() + 7, nullptr, 10));
    }

    g_loop = pa_threaded_mainloop_new();
    // The lock is held from here until the stream is ready. pa_threaded_mainloop_wait() releases
    // it while it sleeps, so no state change can slip in unnoticed between a check and the wait
    // that follows it.
    pa_threaded_mainloop_lock(g_loop);
    pa_threaded_mainloop_start(g_loop);
    pa_context* context =
        pa_context_new_with_proplist(pa_threaded_mainloop_get_api(g_loop), nullptr, properties);
    pa_context_set_state_callback(context, signalLoop, nullptr);
    if (pa_context_connect(context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0)
        return fail("no sound server");
    // A wake-up says only that something changed, so the state is read again each time, and a
    // failed connection ends the loop instead of waiting for good.
    while (pa_context_get_state(context) != PA_CONTEXT_READY) {
        if (!PA_CONTEXT_IS_GOOD(pa_context_get_state(context)))
            return fail("the sound server refused the connection");
        pa_threaded_mainloop_wait(g_loop);
    }

    pa_sample_spec format{};
    const bool peaks = (flags & PA_STREAM_PEAK_DETECT) != 0;
    format.format = peaks ? PA_SAMPLE_FLOAT32LE : PA_SAMPLE_S16LE;
    // Peak detection lowers the default rate to 25 values a second: --peak-detect alone gives 25,
    // with --rate=100 it gives 100, and without it 48000 stays.
    format.rate = peaks && rate == 48000 ? 25 : rate;
    format.channels = 1;
    // A name passed to the stream replaces the media.name property, so one given on the command
    // line is passed on and "Capture" is just the fallback.
    const char* mediaName = pa_proplist_gets(properties, PA_PROP_MEDIA_NAME);
    pa_stream* stream =
        pa_stream_new_with_proplist(context, mediaName ? mediaName : "Capture", &format, nullptr, properties);
    pa_stream_set_state_callback(stream, signalStream, nullptr);
    pa_stream_set_read_callback(stream, dropData, nullptr);
    pa_buffer_attr attributes{};
    attributes.maxlength = static_cast<uint32_t>(-1);
    // 1920 bytes are 960 samples of 2 bytes, or 20 ms at 48000 Hz. A meter gets each peak by
    // itself, one float every 40 ms at 25 Hz.
    attributes.fragsize = peaks ? sizeof(float) : 1920;
    if (pa_stream_connect_record(stream, nullptr, &attributes, flags) < 0)
        return fail("the stream was refused");
    while (pa_stream_get_state(stream) != PA_STREAM_READY) {
        if (!PA_STREAM_IS_GOOD(pa_stream_get_state(stream)))
            return fail("the stream failed");
        pa_threaded_mainloop_wait(g_loop);
    }
    pa_threaded_mainloop_unlock(g_loop);
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    // endl flushes; output to a pipe is buffered, and the waiting parent would not see the line
    // otherwise.
    std::cout << "ready " << (static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec) << std::endl;

    std::string line;
    // The lock is free while this blocks on input, so the loop's thread goes on discarding audio.
    // End of input leaves the loop and starts the clean-up.
    while (std::getline(std::cin, line)) {
        if (line != "cork" && line != "uncork")
            continue;
        pa_threaded_mainloop_lock(g_loop);
        // The answer is printed only after the operation has left the running state, so the parent
        // does not go on while the request is pending.
        pa_operation* operation = pa_stream_cork(stream, line == "cork", onCork, nullptr);
        while (operation && pa_operation_get_state(operation) == PA_OPERATION_RUNNING)
            pa_threaded_mainloop_wait(g_loop);
        if (operation)
            pa_operation_unref(operation);
        pa_threaded_mainloop_unlock(g_loop);
        std::cout << (line == "cork" ? "corked" : "uncorked") << std::endl;
    }

    pa_threaded_mainloop_lock(g_loop);
    pa_stream_disconnect(stream);
    pa_stream_unref(stream);
    pa_context_disconnect(context);
    pa_context_unref(context);
    // The lock must be released before the stop, which waits for the loop's thread to finish; that
    // thread may need the lock to get there.
    pa_threaded_mainloop_unlock(g_loop);
    pa_threaded_mainloop_stop(g_loop);
    pa_threaded_mainloop_free(g_loop);
    pa_proplist_free(properties);
    return 0;
}
