/*
 * Turns the program's arguments into one CommandLine value and prints the answers that need no
 * window. A quick scan of the raw argv can run before an application object exists; the full parse
 * needs one, because its messages take the application's name and version from it. Both work from
 * the same two name lists. The full parse returns at the first outcome that settles the run, so
 * the order of its checks decides which answer wins when several apply.
 */
#include "command_line.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <cstdio>
#include <string_view>

namespace mensurio {
namespace {

// Shared by the parser's options and the raw scan, so a name added here is recognised by both.
const QStringList helpNames { QStringLiteral("h"), QStringLiteral("help"), QStringLiteral("?") };
const QStringList versionNames { QStringLiteral("v"), QStringLiteral("version") };

// The message must be a full sentence, since a hint follows it: "mensurio: Unexpected argument
// 'x'. Try 'mensurio --help'." Both texts are filled in by one arg() call, so a "%1" typed by the
// user stays as typed.
CommandLine usageError(const QString &message)
{
    return { CommandLine::Answer::usageError,
             QStringLiteral("%1: %2 Try '%1 --help'.")
                 .arg(QCoreApplication::applicationName().toLower(), message),
             false, std::nullopt, std::nullopt };
}

} // namespace

CommandLine readCommandLine(const QStringList &arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("A unit converter for mass and length: type a value in one unit, and "
                       "read it in three others at once."));
    const QCommandLineOption help(helpNames, QStringLiteral("Show this help and exit."));
    const QCommandLineOption version(versionNames, QStringLiteral("Show the version and exit."));
    const QCommandLineOption renderer(
        QStringLiteral("renderer"),
        QStringLiteral("Draw with the software scene graph, or with the default one (the GPU) "
                       "even where the app would choose the software one."),
        QStringLiteral("software|default"));
    const QCommandLineOption contrast(
        QStringLiteral("contrast"),
        QStringLiteral("Draw with high contrast, or with the normal colours, whatever the desktop "
                       "asks for."),
        QStringLiteral("high|normal"));
    QCommandLineOption smokeTest(QStringLiteral("smoke-test"),
                                 QStringLiteral("Close the window after its first frame."));
    smokeTest.setFlags(QCommandLineOption::HiddenFromHelp);
    parser.addOptions({ help, version, renderer, contrast, smokeTest });

    // parse() reports a failure to the caller, where process() would print and exit by itself. An
    // unknown option is refused even beside --help.
    if (!parser.parse(arguments))
        return usageError(parser.errorText());
    // Help comes before the version and before stray arguments: "--version --help x" prints the
    // help.
    if (parser.isSet(help))
        return { CommandLine::Answer::help, parser.helpText(), false, std::nullopt, std::nullopt };
    if (parser.isSet(version)) {
        return { CommandLine::Answer::version,
                 QStringLiteral("%1 %2\n").arg(QCoreApplication::applicationName(),
                                               QCoreApplication::applicationVersion()),
                 false, std::nullopt, std::nullopt };
    }
    if (!parser.positionalArguments().isEmpty())
        return usageError(
            QStringLiteral("Unexpected argument '%1'.").arg(parser.positionalArguments().first()));
    CommandLine commandLine;
    commandLine.smokeTest = parser.isSet(smokeTest);
    // Left out, the option keeps the field empty, which is distinct from naming "default".
    if (parser.isSet(renderer)) {
        commandLine.renderer = rendererNamed(parser.value(renderer));
        if (!commandLine.renderer)
            return usageError(QStringLiteral("--renderer takes software or default, not '%1'.")
                                  .arg(parser.value(renderer)));
    }
    if (parser.isSet(contrast)) {
        const QString asked = parser.value(contrast);
        if (asked != QLatin1String("high") && asked != QLatin1String("normal"))
            return usageError(
                QStringLiteral("--contrast takes high or normal, not '%1'.").arg(asked));
        commandLine.highContrast = asked == QLatin1String("high");
    }
    return commandLine;
}

bool asksForTextOnly(int argc, char **argv)
{
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        for (const QStringList *names : { &helpNames, &versionNames }) {
            for (const QString &name : *names) {
                // "h" becomes "-h" and "help" becomes "--help". The match is exact, so a combined
                // "-hv" is left to the full parse.
                const QByteArray dashed = (name.size() == 1 ? "-" : "--") + name.toLatin1();
                if (argument == dashed.constData())
                    return true;
            }
        }
    }
    return false;
}

int printAnswer(const CommandLine &commandLine)
{
    const bool error = commandLine.answer == CommandLine::Answer::usageError;
    // A usage error carries no line break of its own, unlike the version line.
    const QByteArray text = commandLine.text.toLocal8Bit() + (error ? "\n" : "");
    std::fputs(text.constData(), error ? stderr : stdout);
    return error ? 2 : 0;
}

} // namespace mensurio
