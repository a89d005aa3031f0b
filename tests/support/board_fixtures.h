#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "model/assist.h"
#include "model/board.h"

namespace kavelt::testing {

// Column 0 holds 1..8 below (0, 0), whose only candidate is then 9; every other cell is empty.
inline constexpr std::string_view kOnlyNineFitsTheOrigin =
    "........."
    "1........"
    "2........"
    "3........"
    "4........"
    "5........"
    "6........"
    "7........"
    "8........";

// Writes an 81-character puzzle, row by row ('.' or '0' empty), into the cell texts.
inline void LoadPuzzle(BoardState& board, std::string_view rows) {
  for (int k = 0; k < 81; ++k) {
    const char ch = rows[k];
    board.setCells(k % 9, k / 9, (ch == '.' || ch == '0') ? std::string() : std::string(1, ch));
  }
}

// The cell texts, row by row, '.' for an empty cell.
inline std::string CellsAsRows(const BoardState& board) {
  std::string out;
  for (int row = 0; row < 9; ++row) {
    for (int col = 0; col < 9; ++col) {
      const std::string& t = board.Cells(col, row);
      out += t.empty() ? std::string(".") : t;
    }
  }
  return out;
}

inline std::string BoardAsRows(const TBoard& bd) {
  std::string out;
  for (int row = 0; row < 9; ++row) {
    for (int col = 0; col < 9; ++col) {
      out += bd[col][row].empty() ? std::string(".") : bd[col][row];
    }
  }
  return out;
}

// Records every repaint request and every screen call of the assist pass, in order.
class Recorder : public BoardObserver, public AssistUi {
 public:
  void cellWritten(int col, int row) override {
    events.push_back("cell " + std::to_string(col) + "," + std::to_string(row));
  }
  void repaintRequested() override { events.push_back("repaint"); }
  void setBusyCursor() override { events.push_back("busy"); }
  void setDefaultCursor() override { events.push_back("default"); }
  void showMessage(const std::string& utf8Text) override {
    events.push_back("message");
    messages.push_back(utf8Text);
  }

  // Events other than single-cell repaints.
  std::vector<std::string> screenEvents() const {
    std::vector<std::string> out;
    for (const auto& e : events) {
      if (e.rfind("cell ", 0) != 0) {
        out.push_back(e);
      }
    }
    return out;
  }

  std::vector<std::string> events;
  std::vector<std::string> messages;
};

// Returns a description of the first broken invariant of the board state, or "" when all hold.
inline std::string BrokenInvariant(const BoardState& board) {
  for (int c = 0; c < 9; ++c) {
    for (int r = 0; r < 9; ++r) {
      const std::string where = " at (" + std::to_string(c) + "," + std::to_string(r) + ")";
      if (board.typedAnswer[c][r] && !board.given[c][r]) {
        return "answer flag without fixed flag" + where;
      }
      const std::string& text = board.Cells(c, r);
      if (!(text.empty() || (text.size() == 1 && text[0] >= '1' && text[0] <= '9'))) {
        return "cell text '" + text + "'" + where;
      }
      const std::string& list = board.candidates[c][r];
      for (std::size_t i = 0; i < list.size(); ++i) {
        if (list[i] < '1' || list[i] > '9' || list.find(list[i], i + 1) != std::string::npos) {
          return "candidate list '" + list + "'" + where;
        }
      }
      if (!text.empty() && !(list.empty() || list == text)) {
        return "list '" + list + "' beside text '" + text + "'" + where;
      }
    }
  }
  return "";
}

}  // namespace kavelt::testing
