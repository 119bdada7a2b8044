#pragma once

#include <QString>
#include <optional>

namespace mensurio {

// What this session lacks for the program to show a window, in one line, or nothing: no display
// at all, or a Wayland session without X11 and without Qt's Wayland plugin. Qt would abort there
// with a page about plugins; the program says what to do and ends. Looked at before Qt picks a
// window system, and only when QT_QPA_PLATFORM does not choose one.
std::optional<QString> missingWindowSystem();

} // namespace mensurio
