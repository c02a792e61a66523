#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QTemporaryDir>

namespace vorlen::test {

// A Wayland compositor of the test's own: weston's headless backend, drawing with pixman, on a
// socket in a private runtime folder. Clients reach it through environment().
class HeadlessCompositor
{
public:
    HeadlessCompositor();
    ~HeadlessCompositor();

    // Starts weston and waits for its socket; the reason it could not, or empty.
    QString start();
    // For a client of this compositor: the socket, the Wayland session type, and no X display (so that
    // nothing can quietly fall back to X11).
    QProcessEnvironment environment() const;

private:
    QTemporaryDir m_runtime;
    QProcess m_weston;
};

} // namespace vorlen::test
