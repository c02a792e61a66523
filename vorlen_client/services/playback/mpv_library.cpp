/*
 * Loads libmpv at run time instead of linking to it, so the program can start without the library
 * and report its absence when a player is wanted. instance() fills one process-wide table of
 * function pointers on first use and returns the same table afterwards; a missing library or
 * function surfaces as StateError.
 */
#include "vorlen_client/services/playback/mpv_library.h"

#include "vorlen_client/utils/state_error.h"

#include <QString>
#include <clocale>
#include <dlfcn.h>
#include <optional>

namespace vorlen {

namespace {

constexpr const char* libraryName = "libmpv.so.2";

// The pointer type is deduced from the table's member, and dlsym checks no signature: a member
// declared with the wrong type would compile and fail when called.
template <typename Function> void resolve(void* handle, const char* name, Function& function)
{
    function = reinterpret_cast<Function>(dlsym(handle, name));
    if (!function)
        throw StateError(
            QStringLiteral("The media player is incomplete (%1)").arg(QString::fromLatin1(name)));
}

MpvLibrary load()
{
    // RTLD_NOW binds all symbols here, so an unresolved one fails now and not in mid-playback;
    // RTLD_LOCAL keeps libmpv's symbols from being used by libraries loaded later. On success the
    // handle is left open, as the pointers are valid only while the library stays loaded.
    void* handle = dlopen(libraryName, RTLD_NOW | RTLD_LOCAL);
    if (!handle)
        throw StateError(
            QStringLiteral("The media player is not installed (%1)").arg(QString::fromLatin1(libraryName)));
    MpvLibrary library;
    resolve(handle, "mpv_create", library.create);
    resolve(handle, "mpv_initialize", library.initialize);
    resolve(handle, "mpv_terminate_destroy", library.terminateDestroy);
    resolve(handle, "mpv_set_option_string", library.setOptionString);
    resolve(handle, "mpv_command_async", library.commandAsync);
    resolve(handle, "mpv_set_property_async", library.setPropertyAsync);
    resolve(handle, "mpv_get_property", library.getProperty);
    resolve(handle, "mpv_observe_property", library.observeProperty);
    resolve(handle, "mpv_set_wakeup_callback", library.setWakeupCallback);
    resolve(handle, "mpv_wait_event", library.waitEvent);
    resolve(handle, "mpv_error_string", library.errorString);
    resolve(handle, "mpv_render_context_create", library.renderContextCreate);
    resolve(handle, "mpv_render_context_set_update_callback", library.renderContextSetUpdateCallback);
    resolve(handle, "mpv_render_context_update", library.renderContextUpdate);
    resolve(handle, "mpv_render_context_render", library.renderContextRender);
    resolve(handle, "mpv_render_context_free", library.renderContextFree);
    // libmpv refuses to start under a locale whose decimal point is not "."; Qt sets the user's.
    std::setlocale(LC_NUMERIC, "C");
    return library;
}

// Stays empty until load() has returned a complete table; an exception on the way leaves nothing
// half filled.
std::optional<MpvLibrary>& loaded()
{
    static std::optional<MpvLibrary> library;
    return library;
}

} // namespace

const MpvLibrary& MpvLibrary::instance()
{
    // Only the application thread loads it; a failed load is tried again on the next player.
    std::optional<MpvLibrary>& library = loaded();
    if (!library)
        library = load();
    return *library;
}

bool MpvLibrary::isLoaded()
{
    // RTLD_NOLOAD finds the library only if the process already has it, whoever loaded it. A hit
    // still adds a reference, which dlclose gives back; the handle is then merely compared with
    // null.
    void* handle = dlopen(libraryName, RTLD_NOW | RTLD_NOLOAD);
    if (handle)
        dlclose(handle);
    return handle != nullptr;
}

} // namespace vorlen
