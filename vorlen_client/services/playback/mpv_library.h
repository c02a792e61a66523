#pragma once

#include <mpv/client.h>
#include <mpv/render.h>

namespace vorlen {

// libmpv's entry points, resolved once on first use: linking the library would cost every start
// of the app ~150 ms and ~40 MB for a player that most sessions never open.
struct MpvLibrary
{
    decltype(&mpv_create) create = nullptr;
    decltype(&mpv_initialize) initialize = nullptr;
    decltype(&mpv_terminate_destroy) terminateDestroy = nullptr;
    decltype(&mpv_set_option_string) setOptionString = nullptr;
    decltype(&mpv_command_async) commandAsync = nullptr;
    decltype(&mpv_set_property_async) setPropertyAsync = nullptr;
    decltype(&mpv_get_property) getProperty = nullptr;
    decltype(&mpv_observe_property) observeProperty = nullptr;
    decltype(&mpv_set_wakeup_callback) setWakeupCallback = nullptr;
    decltype(&mpv_wait_event) waitEvent = nullptr;
    decltype(&mpv_error_string) errorString = nullptr;
    decltype(&mpv_render_context_create) renderContextCreate = nullptr;
    decltype(&mpv_render_context_set_update_callback) renderContextSetUpdateCallback = nullptr;
    decltype(&mpv_render_context_update) renderContextUpdate = nullptr;
    decltype(&mpv_render_context_render) renderContextRender = nullptr;
    decltype(&mpv_render_context_free) renderContextFree = nullptr;

    // The loaded library; throws StateError when it cannot be loaded. Call on the application
    // thread (it also sets the numeric locale that libmpv requires).
    static const MpvLibrary& instance();
    // Whether libmpv is mapped into this process yet (without loading it).
    static bool isLoaded();
};

} // namespace vorlen
