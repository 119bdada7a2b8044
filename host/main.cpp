// Mensurio: opens the main window with the frame of its interface file and runs the app in it.
// Closing the window ends the program.

#include "command_line.h"
#include "renderer_choice.h"
#include "screen_reader_reach.h"
#include "session_bus.h"
#include "shared/after_next_frame.h"
#include "shared/desktop_contrast.h"
#include "shell/app_startup.h"
#include "single_instance.h"
#include "termination_signals.h"
#include "window_frame.h"
#include "window_system_check.h"

#include <QFile>
#include <QGuiApplication>
#include <QIcon>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQuickView>
#include <cstdio>
#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace {

// The window's title, size, position and minimum size, from the host's interface file.
mensurio::WindowFrame applyInterfaceFile(QQuickView &window)
{
    QFile file(QStringLiteral(":/host/main_window.json"));
    if (!file.open(QIODevice::ReadOnly))
        qFatal("The host's interface file is missing");
    const QJsonObject frame = QJsonDocument::fromJson(file.readAll()).object();
    const auto number
        = [&frame](const char *key) { return frame.value(QLatin1String(key)).toInt(); };
    window.setTitle(frame.value(QLatin1String("title")).toString());
    return { QRect(number("x"), number("y"), number("width"), number("height")),
             QSize(number("minimumWidth"), number("minimumHeight")) };
}

// With --smoke-test the program closes its window after the first frame, and says so; it fails
// when start-up failed. Tests and the start-up benchmark run it this way.
void closeAfterFirstFrame(QQuickView &window)
{
    mensurio::afterNextFrame(window, &window, [&window] {
        std::puts("first frame");
        std::fflush(stdout);
        window.close();
    });
}

// Every thread allocates from the one arena of the main thread. None of them allocates often
// enough beside another to wait on it, and an arena of each thread's own (glibc makes one for each
// thread that allocates, up to eight a core) keeps pages that no other thread can use.
void useOneMemoryArena()
{
#ifdef __GLIBC__
    mallopt(M_ARENA_MAX, 1);
#endif
}

// The picture that X window managers draw beside the title and in their task switchers, at 64
// pixels (decoded at once, as every size given is); a desktop finds the larger ones in the icon
// theme through the desktop entry's icon name. On macOS the bundle's icon is the Dock's, at every
// size, and a window icon would replace it.
void setWindowIcon()
{
#ifndef Q_OS_MACOS
    QGuiApplication::setWindowIcon(QIcon(QStringLiteral(":/host/icons/mensurio-64.png")));
#endif
}

void nameApplication()
{
    QCoreApplication::setOrganizationName(QStringLiteral("Mensurio"));
    QCoreApplication::setApplicationName(QStringLiteral("Mensurio"));
    QCoreApplication::setApplicationVersion(QStringLiteral(MENSURIO_VERSION));
}

} // namespace

int main(int argc, char *argv[])
{
    useOneMemoryArena();
    if (mensurio::asksForTextOnly(argc, argv)) {
        const QCoreApplication application(argc, argv);
        nameApplication();
        return mensurio::printAnswer(mensurio::readCommandLine(QCoreApplication::arguments()));
    }
    if (const auto missing = mensurio::missingWindowSystem()) {
        std::fprintf(stderr, "mensurio: %s\n", qPrintable(*missing));
        return 2;
    }
    mensurio::useOnlyARunningSessionBus();
    mensurio::stayReachableByScreenReaders();
    QGuiApplication application(argc, argv);
    nameApplication();
    const mensurio::CommandLine commandLine
        = mensurio::readCommandLine(QGuiApplication::arguments());
    if (commandLine.answer != mensurio::CommandLine::Answer::openWindow)
        return mensurio::printAnswer(commandLine);
    mensurio::SingleInstance instance;
    switch (instance.handOverToRunningApp()) {
    case mensurio::SingleInstance::HandOver::done:
        qInfo("Mensurio is running already: its window comes to the front.");
        return 0;
    case mensurio::SingleInstance::HandOver::notAnswering:
        std::fputs("mensurio: a running Mensurio is not answering; end it, then start again.\n",
                   stderr);
        return 1;
    case mensurio::SingleInstance::HandOver::none:
        break;
    }
    // The desktop entry that window managers match, and that names the icon.
    setWindowIcon();
    QGuiApplication::setDesktopFileName(QStringLiteral("org.mensurio.Mensurio"));
    const bool smokeTest = commandLine.smokeTest;
    mensurio::useRendererForThisRun(commandLine.renderer);
    mensurio::DesktopContrast::instance().choose(commandLine.highContrast);

    QQuickView window;
    mensurio::placeWindow(window, applyInterfaceFile(window));
    const auto session = mensurio::startApp(window);
    if (smokeTest) {
        if (!session)
            return 1;
        closeAfterFirstFrame(window);
    } else {
        mensurio::rememberWindowFrame(window);
    }
    mensurio::closeOnTerminationSignals(window);
    instance.raiseOnLaterStarts(window);
    mensurio::showWindow(window);
    return QGuiApplication::exec();
}
