/*
 * Turns text into a puzzle and back, and words the message for text that cannot be read. Reading
 * is one pass from left to right in which each step takes a cell, skips a separator or stops at
 * the first other character; the number of cells is judged only at the end. The reading carries
 * the fault and its details, from which the message is built.
 */
#include "model/puzzle_text.h"

namespace kavelt {

namespace {

bool IsSeparator(char ch) {
  switch (ch) {
    case ' ':
    case '\t':
    case '\n':
    case '\r':
    case '\v':
    case '\f':
    case '|':
    case '+':
    case '-':
    case '=':
      return true;
    default:
      return false;
  }
}

// Length of a box-drawing character (U+2500..U+257F, UTF-8 E2 94 80 .. E2 95 BF) at the start of
// text, 0 when there is none.
std::size_t BoxDrawingLength(std::string_view text) {
  // The bytes are compared as unsigned char because plain char may be signed, and 0xE2 would then
  // be negative and never match.
  if (text.size() >= 3 && static_cast<unsigned char>(text[0]) == 0xE2) {
    const auto second = static_cast<unsigned char>(text[1]);
    const auto third = static_cast<unsigned char>(text[2]);
    if ((second == 0x94 || second == 0x95) && third >= 0x80 && third <= 0xBF) {
      return 3;
    }
  }
  return 0;
}

// Length of the UTF-8 sequence that starts with this byte (1 for a stray byte).
std::size_t SequenceLength(unsigned char lead) {
  // Bytes that cannot start a sequence count as one: 80 to BF, C0, C1 and F5 to FF.
  if (lead >= 0xF0 && lead <= 0xF4) {
    return 4;
  }
  if (lead >= 0xE0) {
    return lead <= 0xEF ? 3 : 1;
  }
  return lead >= 0xC2 ? 2 : 1;
}

}  // namespace

PuzzleReading ReadPuzzleText(std::string_view text) {
  PuzzleReading reading;
  if (text.size() > kMaxPuzzleTextBytes) {
    reading.fault = PuzzleTextFault::kTooLong;
    return reading;
  }
  std::size_t i = 0;
  while (i < text.size()) {
    const char ch = text[i];
    const bool digit = ch >= '1' && ch <= '9';
    if (digit || ch == '.' || ch == '0') {
      // Cells beyond the 81st are counted but not stored, so that the message can give the true
      // total. Cell 12 goes to column 3, row 1.
      const std::size_t k = reading.cells++;
      if (k < kPuzzleCells) {
        std::string& cell = reading.board[k % kBoardSize][k / kBoardSize];
        if (digit) {
          cell.assign(1, ch);
        } else {
          cell.clear();
        }
      }
      ++i;
    } else if (IsSeparator(ch)) {
      ++i;
    } else if (const std::size_t box = BoxDrawingLength(text.substr(i)); box > 0) {
      i += box;
    } else {
      reading.fault = PuzzleTextFault::kNotACell;
      reading.offset = i;
      // substr stops at the end of the text, so a sequence cut short there yields just the bytes
      // that are left.
      reading.character =
          std::string(text.substr(i, SequenceLength(static_cast<unsigned char>(ch))));
      return reading;
    }
  }
  if (reading.cells != kPuzzleCells) {
    reading.fault = PuzzleTextFault::kWrongCellCount;
  }
  return reading;
}

std::string PuzzleTextOf(const BoardState& board) {
  std::string text;
  text.reserve(kPuzzleCells);
  // Same cell order as ReadPuzzleText, so the line reads back as the same digits; flags and
  // candidates are not part of it.
  for (std::size_t k = 0; k < kPuzzleCells; ++k) {
    const CellDigit digit =
        board.digit(static_cast<int>(k % kBoardSize), static_cast<int>(k / kBoardSize));
    text += digit ? DigitChar(*digit) : '.';
  }
  return text;
}

std::string DescribePuzzleFault(const PuzzleReading& reading) {
  const std::string expected =
      "Expected a puzzle of 81 cells, row by row: 1 to 9 for a digit, . or 0 for an empty cell.";
  switch (reading.fault) {
    case PuzzleTextFault::kNone:
      return "";
    case PuzzleTextFault::kTooLong:
      return "Not a puzzle: the text is far too long. " + expected;
    case PuzzleTextFault::kNotACell:
      return "Not a puzzle: \"" + reading.character + "\" is not a digit. " + expected;
    case PuzzleTextFault::kWrongCellCount:
      if (reading.cells == 0) {
        return "Not a puzzle: no cells found. " + expected;
      }
      return "Not a puzzle: " + std::to_string(reading.cells) +
             (reading.cells == 1 ? " cell" : " cells") + " found. " + expected;
  }
  return expected;
}

}  // namespace kavelt
