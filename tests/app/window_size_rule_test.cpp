#include "app/window_size_rule.h"

#include <gtest/gtest.h>

#include <string>

namespace kavelt {
namespace {

// The start scale and outer start size for the height of the rectangle that encloses every
// screen, at and around both thresholds.
struct StartCase {
  int virtualScreenHeight;
  double scale;
  QSize startSize;
};

class StartSizeRule : public testing::TestWithParam<StartCase> {};

TEST_P(StartSizeRule, FollowsTheVirtualScreenHeight) {
  const StartCase& c = GetParam();
  const double scale = WindowSizeRule::startScale(c.virtualScreenHeight);
  EXPECT_EQ(scale, c.scale);
  EXPECT_EQ(WindowSizeRule::startSize(scale), c.startSize);
}

INSTANTIATE_TEST_SUITE_P(
    Heights, StartSizeRule,
    testing::Values(StartCase{0, 1.0, {700, 600}}, StartCase{768, 1.0, {700, 600}},
                    StartCase{1000, 1.0, {700, 600}}, StartCase{1001, 1.3, {910, 780}},
                    StartCase{1080, 1.3, {910, 780}}, StartCase{1200, 1.3, {910, 780}},
                    StartCase{1201, 1.5, {1050, 900}}, StartCase{2160, 1.5, {1050, 900}}),
    [](const testing::TestParamInfo<StartCase>& info) {
      return "Height" + std::to_string(info.param.virtualScreenHeight);
    });

// Every start size fits within the largest window, and the design size fits within every start
// size that the window manager's frame leaves at a device pixel ratio of 1.
TEST(WindowSizeRuleLimits, StartSizesLieBetweenTheDesignAndTheLargestSize) {
  for (const double scale : {1.0, 1.3, 1.5}) {
    const QSize start = WindowSizeRule::startSize(scale);
    EXPECT_LE(start.width(), WindowSizeRule::kLargestOuterSize.width()) << scale;
    EXPECT_LE(start.height(), WindowSizeRule::kLargestOuterSize.height()) << scale;
    EXPECT_LT(WindowSizeRule::kDesignClientSize.width(), start.width()) << scale;
    EXPECT_LT(WindowSizeRule::kDesignClientSize.height(), start.height()) << scale;
  }
  EXPECT_EQ(WindowSizeRule::kLargestOuterSize, QSize(1200, 1000));
  EXPECT_EQ(WindowSizeRule::kDesignClientSize, QSize(579, 470));
}

}  // namespace
}  // namespace kavelt
