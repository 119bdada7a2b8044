#pragma once

#include "renderer_choice.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace mensurio {

// What the program's command line asks for. The application object has taken Qt's own options
// (-platform and the like) out of the arguments before they are read here.
struct CommandLine
{
    enum class Answer { openWindow, help, version, usageError };

    Answer answer = Answer::openWindow;
    QString text; // the help, the version line or the one-line error, for the answers that print
    bool smokeTest = false;
    std::optional<Renderer> renderer;
    // --contrast=high or normal, over what the desktop asks for.
    std::optional<bool> highContrast;
};

CommandLine readCommandLine(const QStringList &arguments);

// Whether the raw arguments ask for the help or the version. Those are answered before any
// window system is reached, so that they work without a display.
bool asksForTextOnly(int argc, char **argv);

// Prints an answer that opens no window, and gives the exit status: the help and the version on
// standard output with 0, a usage error on standard error with 2.
int printAnswer(const CommandLine &commandLine);

} // namespace mensurio
