// Which Qt platform the program asks for before it starts, and when it warns that the window
// commands do nothing.
#include "app/display_platform.h"

#include <gtest/gtest.h>

#include <ostream>
#include <vector>

namespace kavelt {
namespace {

struct PlatformCase {
  const char* name;
  // An empty string counts the same as unset: with DISPLAY ":0" and no options, both nullptr and
  // "" expect "xcb;wayland".
  const char* qpaPlatform;  // QT_QPA_PLATFORM, nullptr when unset
  // Unset and empty are alike here too: with no other choice made, each expects "".
  const char* display;      // DISPLAY, nullptr when unset
  // Holds only what follows the program name, which the test body puts in front.
  std::vector<const char*> arguments;
  const char* expected;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// PlatformCase; without it a failure would show the struct's raw bytes.
void PrintTo(const PlatformCase& c, std::ostream* os) {
  *os << c.name;
}

class PreferredPlatformTest : public ::testing::TestWithParam<PlatformCase> {};

TEST_P(PreferredPlatformTest, UserChoiceWinsOtherwiseX11WhereADisplayIsNamed) {
  const PlatformCase& c = GetParam();
  // The count passed on includes the program name: {"-platform"} gives 2, so argv[1] is the last
  // element. No nullptr follows it, so a missing value can be told only from the count.
  std::vector<const char*> argv{"Kavelt"};
  argv.insert(argv.end(), c.arguments.begin(), c.arguments.end());
  EXPECT_EQ(PreferredPlatform(c.qpaPlatform, c.display, static_cast<int>(argv.size()), argv.data()),
            c.expected);
}

// The lambda makes each name part of a test name, so names must be unique and hold no spaces or
// punctuation.
INSTANTIATE_TEST_SUITE_P(
    Cases, PreferredPlatformTest,
    ::testing::Values(
        PlatformCase{"XDisplayNamed", nullptr, ":0", {}, "xcb;wayland"},
        PlatformCase{"NoXDisplay", nullptr, nullptr, {}, ""},
        PlatformCase{"EmptyXDisplay", nullptr, "", {}, ""},
        PlatformCase{"VariableChoosesWayland", "wayland", ":0", {}, ""},
        PlatformCase{"VariableChoosesOffscreen", "offscreen", ":0", {}, ""},
        PlatformCase{"EmptyVariableIsNoChoice", "", ":0", {}, "xcb;wayland"},
        PlatformCase{"OptionChoosesWayland", nullptr, ":0", {"-platform", "wayland"}, ""},
        PlatformCase{"DoubleDashOption", nullptr, ":0", {"--platform", "wayland"}, ""},
        PlatformCase{"OptionWithoutValueIsNoChoice", nullptr, ":0", {"-platform"}, "xcb;wayland"},
        PlatformCase{
            "OtherOptionsAreNoChoice", nullptr, ":0", {"-style", "fusion"}, "xcb;wayland"}),
    [](const ::testing::TestParamInfo<PlatformCase>& info) { return info.param.name; });

TEST(UnavailableWindowCommandsNotice, NamesEveryCommandOnWaylandOnly) {
  for (const char* wayland : {"wayland", "wayland-egl"}) {
    const std::string notice = UnavailableWindowCommandsNotice(wayland);
    EXPECT_EQ(notice.find('\n'), std::string::npos) << wayland;
    // Only these fragments are fixed; the wording round them may change.
    for (const char* command : {"start place", "up buttons", "on top", "running copy forward"}) {
      EXPECT_NE(notice.find(command), std::string::npos) << wayland << ": " << command;
    }
  }
  for (const char* other : {"xcb", "offscreen", ""}) {
    EXPECT_EQ(UnavailableWindowCommandsNotice(other), "") << other;
  }
}

}  // namespace
}  // namespace kavelt
