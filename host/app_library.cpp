/*
 * Finds a shared library on disk, loads it and calls its C entry with the window and the
 * messenger. Each way to fail stores a translated message and returns false, so the caller reads
 * errorString() after a failed start.
 */
#include "host/app_library.h"

#include "vorlen_client/entry/app_entry.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibrary>
#include <exception>

namespace vorlen {

QString AppLibrary::defaultPath()
{
    return locate(QLatin1String(fileName));
}

QString AppLibrary::locate(const QString& fileName)
{
    const QDir programDir(QCoreApplication::applicationDirPath());
    const QString besideProgram = programDir.filePath(fileName);
    if (QFileInfo::exists(besideProgram))
        return besideProgram;
    // cleanPath folds the ".." textually: from /opt/x/bin, a relative folder ../lib/vorlen gives
    // /opt/x/lib/vorlen.
    const QString installed =
        QDir::cleanPath(programDir.filePath(QStringLiteral(VORLEN_APP_LIBRARY_RELATIVE_DIR "/") + fileName));
    // When neither file exists, the path beside the program is returned, so start() then names
    // that folder in its message.
    return QFileInfo::exists(installed) ? installed : besideProgram;
}

AppLibrary::AppLibrary(QString filePath) : m_filePath(std::move(filePath)) {}

bool AppLibrary::start(QMainWindow& window, BinaryMessenger& messenger)
{
    m_errorString.clear();
    const QString shownName = QFileInfo(m_filePath).fileName();
    if (!QFileInfo::exists(m_filePath)) {
        m_errorString = QCoreApplication::translate("AppLibrary", "The app library %1 was not found in %2.")
                            .arg(shownName, QFileInfo(m_filePath).absolutePath());
        return false;
    }
    // Destroying a QLibrary does not unload the library, so this local may go out of scope while
    // the app's code keeps running.
    QLibrary library(m_filePath);
    if (!library.load()) {
        m_errorString =
            QCoreApplication::translate("AppLibrary", "The app library %1 could not be loaded: %2")
                .arg(shownName, library.errorString());
        return false;
    }
    using Entry = decltype(&vorlen_app_main);
    const auto entry = reinterpret_cast<Entry>(library.resolve(entryName));
    if (!entry) {
        // Unloading is possible here because the entry never ran, so no object of the app depends
        // on the code.
        library.unload();
        m_errorString = QCoreApplication::translate("AppLibrary", "The app library %1 has no entry %2.")
                            .arg(shownName, QLatin1String(entryName));
        return false;
    }
    int code = 0;
    try {
        code = entry(&window, &messenger);
    } catch (const std::exception& error) {
        // The library stays loaded on this path: the exception's type and text may live in it, and
        // the entry may already have attached objects to the window.
        m_errorString = QCoreApplication::translate("AppLibrary", "The app failed to start: %1")
                            .arg(QString::fromUtf8(error.what()));
        return false;
    }
    if (code != 0) {
        m_errorString =
            QCoreApplication::translate("AppLibrary", "The app failed to start (code %1).").arg(code);
        return false;
    }
    return true;
}

} // namespace vorlen
