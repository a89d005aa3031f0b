#pragma once

#include <QSize>

namespace kavelt {

// The window's size rule. Outer sizes are device pixels of the whole window, title bar and
// borders included; the design size is the client area in logical pixels.
//
// The window starts at the top left of the screen at 700 x 600 times a start scale taken from
// the height of the rectangle that encloses every screen: 1.5 above 1200 pixels, 1.3 above 1000,
// 1.0 otherwise, so that it reads well on tall screens. However it is resized, it never grows
// beyond 1200 x 1000, and never shrinks below the design size, where every control of the left
// column and every cell of the board is whole.
struct WindowSizeRule {
  static constexpr QSize kBaseStartSize{700, 600};
  static constexpr QSize kLargestOuterSize{1200, 1000};
  static constexpr QSize kDesignClientSize{579, 470};

  static constexpr double startScale(int virtualScreenHeight) {
    if (virtualScreenHeight > 1200) {
      return 1.5;
    }
    return virtualScreenHeight > 1000 ? 1.3 : 1.0;
  }

  // The outer start size at a start scale; fractions of a pixel are dropped.
  static constexpr QSize startSize(double scale) {
    return {static_cast<int>(scale * kBaseStartSize.width()),
            static_cast<int>(scale * kBaseStartSize.height())};
  }
};

}  // namespace kavelt
