/*
 * Turns SIGTERM and SIGINT into an ordinary window close: the signal handler writes a byte into a
 * pipe, and a notifier on its read end closes the window from the event loop.
 */
#include "termination_signals.h"

#include <QWindow>

#ifdef Q_OS_UNIX
#include <QSocketNotifier>
#include <array>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>
#endif

namespace mensurio {

#ifdef Q_OS_UNIX
namespace {

// A handler may do next to nothing safely: it writes a byte, and the event loop reads it.
std::array<int, 2> signalPipe = { -1, -1 };

void onTerminationSignal(int /*signal*/)
{
    const char byte = 1;
    [[maybe_unused]] const auto written = ::write(signalPipe[1], &byte, 1);
}

bool openSignalPipe()
{
    if (::pipe(signalPipe.data()) != 0)
        return false;
    for (const int end : signalPipe) {
        ::fcntl(end, F_SETFD, FD_CLOEXEC);
        ::fcntl(end, F_SETFL, ::fcntl(end, F_GETFL) | O_NONBLOCK);
    }
    return true;
}

} // namespace

void closeOnTerminationSignals(QWindow &window)
{
    // Without a pipe the handlers are not installed, so both signals keep the action they had.
    if (signalPipe[0] < 0 && !openSignalPipe())
        return;
    auto *notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, &window);
    QObject::connect(notifier, &QSocketNotifier::activated, &window, [&window] {
        char byte = 0;
        // Two signals before the loop wakes leave two bytes; both are drained here for one close,
        // and the non-blocking read then fails instead of waiting.
        while (::read(signalPipe[0], &byte, 1) > 0) { }
        window.close();
    });
    struct sigaction action = {};
    action.sa_handler = onTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signal : { SIGTERM, SIGINT })
        ::sigaction(signal, &action, nullptr);
}
#else
void closeOnTerminationSignals(QWindow & /*window*/) { }
#endif

} // namespace mensurio
