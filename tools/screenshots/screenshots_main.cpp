// vorlen-screenshots --server URL --email E --password-file F --out DIR [--compositor]
// Signs in to the given server with the given account; run it against a scratch server.

#include "tools/screenshots/compositor_shooter.h"
#include "tools/screenshots/screen_shooter.h"
#include "vorlen_client/resources/vorlen_fonts.h"
#include "vorlen_client/theme/theme_mode.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QFile>
#include <cstdio>

// Exit code 2 means the setup failed before any picture was tried, 1 that at least one pass
// failed, and 0 that all of them succeeded.
int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    // Qt derives settings and data locations from these two names, so they are set before anything
    // can ask for them.
    QApplication::setOrganizationName(QStringLiteral("Vorlen"));
    QApplication::setApplicationName(QStringLiteral("Vorlen"));

    QCommandLineParser parser;
    parser.addOptions({{QStringLiteral("server"), QStringLiteral("API address"), QStringLiteral("url")},
                       {QStringLiteral("email"), QStringLiteral("account e-mail"), QStringLiteral("email")},
                       {QStringLiteral("password-file"), QStringLiteral("file holding the password"),
                        QStringLiteral("file")},
                       {QStringLiteral("out"), QStringLiteral("output folder"), QStringLiteral("dir")},
                       {QStringLiteral("compositor"),
                        QStringLiteral("only sign-in and home, captured from the Wayland compositor")}});
    parser.process(application);
    QFile passwordFile(parser.value(QStringLiteral("password-file")));
    // Leaving the option out ends here too, since an empty file name cannot be opened.
    if (!passwordFile.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "screenshots: cannot read the password file\n");
        return 2;
    }
    // The values follow the order of the fields in Options. All four are strings, so a swap would
    // still compile. Trimming drops the newline that editors put at the end of a file, along with
    // any spaces around the password.
    vorlen::ScreenShooter::Options options{
        parser.value(QStringLiteral("out")), parser.value(QStringLiteral("server")),
        parser.value(QStringLiteral("email")), QString::fromUtf8(passwordFile.readAll()).trimmed()};
    if (!QDir().mkpath(options.outputDir)) {
        std::fprintf(stderr, "screenshots: cannot create %s\n", qPrintable(options.outputDir));
        return 2;
    }
    // Only a warning: Qt falls back to other fonts, and the pictures are still taken.
    if (!vorlen::registerVorlenFonts())
        std::fprintf(stderr, "screenshots: the embedded fonts did not load\n");

    const bool compositor = parser.isSet(QStringLiteral("compositor"));
    vorlen::ScreenShooter shooter(options);
    vorlen::CompositorShooter compositorShooter(options);
    bool ok = true;
    // Two themes times two languages make four passes. The call stands left of "&& ok", so a
    // failed pass does not stop the next.
    for (const vorlen::ThemeMode mode : {vorlen::ThemeMode::light, vorlen::ThemeMode::dark}) {
        for (const QString& language : {QStringLiteral("en"), QStringLiteral("sv")})
            ok = (compositor ? compositorShooter.shoot(mode, language) : shooter.shootAll(mode, language)) &&
                 ok;
    }
    return ok ? 0 : 1;
}
