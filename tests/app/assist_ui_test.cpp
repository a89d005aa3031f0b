#include "app/assist_ui.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/board_fixtures.h"

namespace kavelt {
namespace {

using testing::LoadPuzzle;
using testing::Recorder;

// Records the screen calls of the GET command among the board's repaint requests, and how the
// board stands when the message opens.
class RecordingScreen : public AssistScreen {
 public:
  explicit RecordingScreen(Recorder& events, const BoardState& board)
      : events_(events), board_(board) {}
  void setBusyCursor() override { events_.events.push_back("busy"); }
  void setDefaultCursor() override { events_.events.push_back("default"); }
  void showMessage(const std::string& utf8Text) override {
    events_.events.push_back("message");
    messages.push_back(utf8Text);
    assistModeAtMessage = board_.assistMode;
    solutionValidAtMessage = board_.solutionValid;
  }
  void runSolveStep(const std::function<void()>& step) override {
    events_.events.push_back("solve");
    step();
  }

  std::vector<std::string> messages;
  bool assistModeAtMessage = true;
  bool solutionValidAtMessage = true;

 private:
  Recorder& events_;
  const BoardState& board_;
};

// The busy cursor covers the whole pass and stays while the message is open; assist mode goes on
// and the board is repainted only once the message is closed, as on the first GET after start-up.
TEST(RunGetCommand, TellsOfAFailedSolveUnderTheBusyCursorBeforeAssistModeAndTheRepaint) {
  struct Case {
    const char* name;
    std::string_view puzzle;
    std::vector<std::string> events;
  };
  const Case cases[] = {
      {"solvable", testing::kSamplePuzzle, {"busy", "solve", "default", "repaint"}},
      // (0, 0) is empty, and its column and row hold all nine digits between them.
      {"unsolvable",
       testing::kOriginHasNoCandidate,
       {"busy", "solve", "message", "default", "repaint"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BoardState board;
    LoadPuzzle(board, c.puzzle);
    Recorder rec;
    board.setObserver(&rec);
    RecordingScreen screen(rec, board);

    RunGetCommand(board, screen, SolveSudoku);

    EXPECT_EQ(rec.screenEvents(), c.events);
    EXPECT_TRUE(board.assistMode);
    if (screen.messages.empty()) {
      continue;
    }
    EXPECT_EQ(screen.messages, std::vector<std::string>{kUnsolvableMessage});
    EXPECT_FALSE(screen.assistModeAtMessage);
    EXPECT_FALSE(screen.solutionValidAtMessage);
  }
}

}  // namespace
}  // namespace kavelt
