#pragma once

// The one C entry of the app library (libvorlen_app.so), which the host program loads at run
// time and calls once, on the application's thread, after its window has painted its first frame
// (so that start-up shows a window before the app's libraries are loaded):
//
//  - `window` is the host's main window, already shown; the app fills it (central widget,
//    title, ...) and may keep it for as long as it exists.
//  - `messenger` carries the method channels to the host's services ("vorlen/window_theme",
//    "vorlen/system_audio"); it outlives the window and everything the app parents to it.
//  - The entry sets things up and returns without waiting for anything: 0 on success, any other
//    value when the app cannot run, in which case the host says so in the window.

class QMainWindow;

namespace vorlen {
class BinaryMessenger;
} // namespace vorlen

#ifndef VORLEN_APP_EXPORT
#define VORLEN_APP_EXPORT __attribute__((visibility("default")))
#endif

extern "C" VORLEN_APP_EXPORT int vorlen_app_main(QMainWindow* window, vorlen::BinaryMessenger* messenger);
