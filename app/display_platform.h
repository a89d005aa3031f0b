#pragma once

#include <string>
#include <string_view>

namespace kavelt {

// The window commands (the start place, moving up, staying on top, bringing the running copy
// forward) need a window system that lets a program place and raise its own window. X11 does;
// Wayland does not. So where both are at hand, the program runs on X11 (Xwayland on a Wayland
// desktop), and it runs on Wayland only where there is no X display or the user asked for it.

// The Qt platform to ask for before the application object exists, or an empty string to leave
// Qt's own choice. A choice of the user's (QT_QPA_PLATFORM set, or a -platform option among the
// arguments) always wins. Otherwise, when an X display is named, X11 comes first and Wayland is
// the fallback for a display that cannot be reached.
std::string PreferredPlatform(const char* qpaPlatformVariable, const char* displayVariable,
                              int argc, const char* const* argv);

// Sets QT_QPA_PLATFORM from PreferredPlatform for this process; call it first thing in main.
void ChoosePlatformBeforeStart(int argc, const char* const* argv);

// The one line for standard error on a platform that does not let a program place or raise its
// window, naming the commands that do nothing there; empty where every command works.
std::string UnavailableWindowCommandsNotice(std::string_view platformName);

}  // namespace kavelt
