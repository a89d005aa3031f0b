#pragma once

namespace kavelt {

class MainWindow;

// Names and descriptions that assistive technology reads for the window and each of its
// controls. The captions on screen stay as they are; only what a screen reader says changes
// where a caption reads badly aloud ("↑", "END", "memoMode(ﾒﾓ)").
void DescribeControls(MainWindow& mainWindow);

}  // namespace kavelt
