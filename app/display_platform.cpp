#include "app/display_platform.h"

#include <cstdlib>
#include <cstring>

namespace kavelt {

namespace {

bool IsSet(const char* variable) {
  return variable != nullptr && variable[0] != '\0';
}

// Qt takes its own options with one dash or two.
bool NamesPlatformOption(const char* argument) {
  return std::strcmp(argument, "-platform") == 0 || std::strcmp(argument, "--platform") == 0;
}

}  // namespace

std::string PreferredPlatform(const char* qpaPlatformVariable, const char* displayVariable,
                              int argc, const char* const* argv) {
  if (IsSet(qpaPlatformVariable)) {
    return {};
  }
  // Argument 0 is the program; an option needs a value after it to count as a choice.
  for (int i = 1; i + 1 < argc; ++i) {
    if (NamesPlatformOption(argv[i])) {
      return {};
    }
  }
  if (!IsSet(displayVariable)) {
    return {};
  }
  // Qt tries the names in order and takes the first whose display it can open.
  return "xcb;wayland";
}

void ChoosePlatformBeforeStart(int argc, const char* const* argv) {
  const std::string platform =
      PreferredPlatform(std::getenv("QT_QPA_PLATFORM"), std::getenv("DISPLAY"), argc, argv);
  if (!platform.empty()) {
    ::setenv("QT_QPA_PLATFORM", platform.c_str(), 1);
  }
}

std::string UnavailableWindowCommandsNotice(std::string_view platformName) {
  // Qt names its Wayland backends "wayland", "wayland-egl" and so on.
  if (!platformName.starts_with("wayland")) {
    return {};
  }
  return "Kavelt: this Wayland session does not let a program place, move or raise its window: "
         "the start place, the up buttons, staying on top and bringing the running copy forward "
         "do nothing here (start Kavelt where an X display is available to have them)";
}

}  // namespace kavelt
