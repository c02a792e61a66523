// The whole app in a real window, signed in to the reference server whose address is the argument,
// for tests that drive it as a desktop does: with real key presses, or through its tray. Reads the token and the user's JSON from standard
// input (one line each; a token never goes on a command line). Prints "ready" once the home screen
// lists meetings, "focus NAME" whenever the focus moves (the focused widget's object name) and
// "location PATH" whenever the router goes somewhere; first "platform NAME", the windowing system.
#include "vorlen_channels/in_process_messenger.h"
#include "vorlen_client/app_router.h"
#include "vorlen_client/app_settings_providers.h"
#include "vorlen_client/framework/provider_container.h"
#include "vorlen_client/framework/router/router.h"
#include "vorlen_client/providers/api_client_provider.h"
#include "vorlen_client/providers/auth_providers.h"
#include "vorlen_client/resources/vorlen_fonts.h"
#include "vorlen_client/vorlen_app.h"
#include "vorlen_models/user.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QMainWindow>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>
#include <iostream>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

namespace {

void say(const QString& line)
{
    std::printf("%s\n", line.toUtf8().constData());
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc != 2)
        return 2;
    vorlen::registerVorlenFonts();
    std::string token;
    std::string userJson;
    if (!std::getline(std::cin, token) || !std::getline(std::cin, userJson))
        return 2;

    QTemporaryDir settingsDir;
    const QString settingsPath = settingsDir.filePath(QStringLiteral("settings.ini"));
    auto container = std::make_unique<vorlen::ProviderContainer>();
    const QString baseUrl = QString::fromLocal8Bit(argv[1]);
    container->overrideWith(vorlen::apiBaseUrlProvider, [baseUrl](vorlen::ProviderContainer&) {
        return std::make_unique<vorlen::StateProvider<QString>>(baseUrl);
    });
    container->overrideWith(vorlen::themeModeProvider, [settingsPath](vorlen::ProviderContainer&) {
        auto* settings = new QSettings(settingsPath, QSettings::IniFormat);
        auto controller = std::make_unique<vorlen::ThemeModeController>(settings);
        settings->setParent(controller.get());
        return controller;
    });
    container->overrideWith(vorlen::localeProvider, [settingsPath](vorlen::ProviderContainer&) {
        auto* settings = new QSettings(settingsPath, QSettings::IniFormat);
        auto controller = std::make_unique<vorlen::LocaleController>(settings);
        settings->setParent(controller.get());
        return controller;
    });

    vorlen::InProcessMessenger messenger;
    // As the host program holds it: the root is the central widget of the main window.
    QMainWindow mainWindow;
    auto* root = new vorlen::VorlenApp(std::move(container), &messenger);
    vorlen::VorlenApp& window = *root;
    mainWindow.setCentralWidget(root);
    mainWindow.resize(1200, 800);
    mainWindow.show();
    say(QStringLiteral("platform ") + QGuiApplication::platformName());

    QObject::connect(&app, &QApplication::focusChanged, &app, [](QWidget*, QWidget* now) {
        if (now)
            say(QStringLiteral("focus ") + now->objectName());
    });

    bool signedIn = false;
    bool ready = false;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, &app, [&] {
        if (!window.isReady())
            return;
        vorlen::ProviderContainer& shared = window.container();
        if (!signedIn) {
            signedIn = true;
            shared.read(vorlen::authUserProvider)
                .set(vorlen::User::fromJson(nlohmann::ordered_json::parse(userJson)));
            shared.read(vorlen::authTokenProvider).set(QString::fromStdString(token));
            vorlen::Router& router = shared.read(vorlen::appRouterProvider).router();
            QObject::connect(&router, &vorlen::Router::locationChanged, &app,
                             [](const QString& location) { say(QStringLiteral("location ") + location); });
            return;
        }
        if (ready)
            return;
        auto* list = window.findChild<QAbstractItemView*>(QStringLiteral("meetingListView"));
        if (list && list->isVisible() && list->model() && list->model()->rowCount() > 0) {
            ready = true;
            say(QStringLiteral("ready"));
        }
    });
    watch.start(50);
    return app.exec();
}
