#pragma once

#include <QString>

class QMainWindow;

namespace vorlen {

class BinaryMessenger;

// The app library, loaded at run time and started through its C entry, vorlen_app_main.
// The library stays loaded for the rest of the process: the app's code runs from it.
class AppLibrary
{
public:
    static constexpr const char* fileName = "libvorlen_app.so";
    static constexpr const char* entryName = "vorlen_app_main";

    // The library next to the running executable (the build tree), else in the program's private
    // library folder of an installed tree (bin/../lib/vorlen).
    static QString defaultPath();
    // The same search for any of the host's libraries.
    static QString locate(const QString& fileName);

    explicit AppLibrary(QString filePath);

    // Loads the library and runs its entry with the window and the messenger. False when the
    // library cannot be loaded, has no entry, or its entry reports a failure or throws;
    // errorString() then says which, in words for the user.
    bool start(QMainWindow& window, BinaryMessenger& messenger);
    const QString& errorString() const { return m_errorString; }

private:
    QString m_filePath;
    QString m_errorString;
};

} // namespace vorlen
