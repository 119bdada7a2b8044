#pragma once

class QWindow;

namespace mensurio {

// Closes the window, as Ctrl+Q does, when the process is asked to end by SIGTERM (a session's
// log-out, a service manager) or SIGINT (Ctrl+C in a terminal), so that what the app keeps at
// close, such as the window's place, is kept then too. Only where there are such signals.
void closeOnTerminationSignals(QWindow &window);

} // namespace mensurio
