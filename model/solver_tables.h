// The solver's constant tables: how cells, units and digits are laid out in bit words, and the
// tables computed from that layout at compile time. Used by model/solver.cpp only.
#pragma once

#include <array>
#include <cstdint>

namespace kavelt::solver_tables {

// Cells are grouped in three bands of 27: band b holds the lines bd[3b..3b+2][*], and cell
// bd[r][c] is bit (r % 3) * 9 + c of its band. A line bd[r][*] is a 9-bit field of its band.
using Word = std::uint32_t;

inline constexpr int kCells = 81;
inline constexpr int kDigits = 9;
inline constexpr int kBands = 3;
inline constexpr Word kLineField = 0x1FF;
inline constexpr Word kBoxInBand = 0x1C0E07;    // box 0 of a band; box k is this << 3k
inline constexpr Word kColumnInBand = 0x40201;  // column 0 of a band; column c is this << c
inline constexpr std::uint32_t kAllUnits = (1U << 27) - 1;

// Units: 0..8 lines bd[r][*], 9..17 lines bd[*][c], 18..26 boxes (18 + 3 * band + k).
constexpr int LineUnit(int r) {
  return r;
}
constexpr int CrossUnit(int c) {
  return 9 + c;
}
constexpr int BoxUnit(int band, int k) {
  return 18 + 3 * band + k;
}

constexpr bool AtMostOne(Word w) {
  return (w & (w - 1)) == 0;
}

// The cells of every unit, per band.
constexpr std::array<std::array<Word, 3>, 27> MakeUnitCells() {
  std::array<std::array<Word, 3>, 27> units{};
  for (int cell = 0; cell < 81; ++cell) {
    const int r = cell / 9;
    const int c = cell % 9;
    const Word bit = Word{1} << (cell % 27);
    units[LineUnit(r)][cell / 27] |= bit;
    units[CrossUnit(c)][cell / 27] |= bit;
    units[BoxUnit(r / 3, c / 3)][cell / 27] |= bit;
  }
  return units;
}
inline constexpr std::array<std::array<Word, 3>, 27> kUnitCells = MakeUnitCells();

// The units of every cell, bit u for unit u.
constexpr std::array<std::uint32_t, 81> MakeUnitsOfCell() {
  std::array<std::uint32_t, 81> units{};
  for (int cell = 0; cell < 81; ++cell) {
    const int r = cell / 9;
    const int c = cell % 9;
    units[cell] = (1U << LineUnit(r)) | (1U << CrossUnit(c)) | (1U << BoxUnit(r / 3, c / 3));
  }
  return units;
}
inline constexpr std::array<std::uint32_t, 81> kUnitsOfCell = MakeUnitsOfCell();

// The peers of every cell, per band.
constexpr std::array<std::array<Word, 3>, 81> MakePeers() {
  std::array<std::array<Word, 3>, 81> peers{};
  for (int cell = 0; cell < 81; ++cell) {
    const int r = cell / 9;
    const int c = cell % 9;
    for (const int u : {LineUnit(r), CrossUnit(c), BoxUnit(r / 3, c / 3)}) {
      for (int b = 0; b < 3; ++b) {
        peers[cell][b] |= kUnitCells[u][b];
      }
    }
    peers[cell][cell / 27] &= ~(Word{1} << (cell % 27));
  }
  return peers;
}
inline constexpr std::array<std::array<Word, 3>, 81> kPeers = MakePeers();

// Number of set bits. Written out, since std::popcount becomes a library call where the processor
// may lack a popcount instruction; the compiler turns this form into that instruction where it may
// use it (as in a function compiled for POPCNT).
constexpr int CountBits(Word w) {
  w = w - ((w >> 1) & 0x55555555U);
  w = (w & 0x33333333U) + ((w >> 2) & 0x33333333U);
  w = (w + (w >> 4)) & 0x0F0F0F0FU;
  return static_cast<int>((w * 0x01010101U) >> 24);
}

// Number of digits in a digit set (bit d for digit d + 1): a table, cheaper than counting.
constexpr std::array<std::uint8_t, 512> MakeDigitCounts() {
  std::array<std::uint8_t, 512> t{};
  for (int m = 0; m < 512; ++m) {
    t[m] = static_cast<std::uint8_t>(CountBits(static_cast<Word>(m)));
  }
  return t;
}
inline constexpr std::array<std::uint8_t, 512> kDigitCount = MakeDigitCounts();

// Tables for the analysis of one digit in one band whose three lines and three boxes are tight:
// the digit stands once in each line and once in each box, so the boxes take it on the three
// lines in one of six orders. A segment is where a line meets a box; segment bit 3 * i + k is line
// i of the band in box k.
struct BandTables {
  std::array<std::uint8_t, 512> boxesOfLine{};  // 9-bit line field -> boxes it touches
  std::array<std::uint16_t, 512> allowed{};     // segments present -> segments of some order
  std::array<Word, 512> cellsOf{};              // segments -> their cells
  std::array<Word, 512> cellsAllowed{};         // segments present -> cells of allowed[present]
};

constexpr BandTables MakeBandTables() {
  BandTables t;
  for (int f = 0; f < 512; ++f) {
    for (int k = 0; k < 3; ++k) {
      if (((f >> (3 * k)) & 7) != 0) {
        t.boxesOfLine[f] |= static_cast<std::uint8_t>(1U << k);
      }
    }
  }
  constexpr int kOrders[6][3] = {{0, 1, 2}, {0, 2, 1}, {1, 0, 2}, {1, 2, 0}, {2, 0, 1}, {2, 1, 0}};
  for (int present = 0; present < 512; ++present) {
    for (const auto& order : kOrders) {
      int segments = 0;
      for (int k = 0; k < 3; ++k) {
        segments |= 1 << (3 * order[k] + k);
      }
      if ((present & segments) == segments) {
        t.allowed[present] |= static_cast<std::uint16_t>(segments);
      }
    }
    for (int s = 0; s < 9; ++s) {
      if ((present >> s) & 1) {
        t.cellsOf[present] |= Word{7} << (9 * (s / 3) + 3 * (s % 3));
      }
    }
  }
  for (int present = 0; present < 512; ++present) {
    t.cellsAllowed[present] = t.cellsOf[t.allowed[present]];
  }
  return t;
}

inline constexpr BandTables kBand = MakeBandTables();

// A stack (three lines bd[*][c] with their three boxes) is analysed like a band, with segment bit
// 3 * j + b for line j of the stack in band b: the transpose of a band's layout. For the nine
// lines bd[*][c] that hold a digit in one band, kStackSegments gives segment bit 3 * j of stack t
// at bit 9 * t + 3 * j; Gather3 takes bits 0, 3 and 6 back to 0, 1 and 2.
constexpr std::array<Word, 512> MakeStackSegments() {
  std::array<Word, 512> t{};
  for (int lines = 0; lines < 512; ++lines) {
    for (int c = 0; c < 9; ++c) {
      if ((lines >> c) & 1) {
        t[lines] |= Word{1} << (9 * (c / 3) + 3 * (c % 3));
      }
    }
  }
  return t;
}
inline constexpr std::array<Word, 512> kStackSegments = MakeStackSegments();
constexpr Word Gather3(int x) {
  return static_cast<Word>((x & 1) | ((x >> 2) & 2) | ((x >> 4) & 4));
}

// Per bit p of a band: the cells of its line bd[r][*] and its box, and those of its line
// bd[*][c] in any band.
struct PlaceMask {
  Word lineAndBox;
  Word column;
};

constexpr std::array<PlaceMask, 27> MakePlaceMasks() {
  std::array<PlaceMask, 27> t{};
  for (int p = 0; p < 27; ++p) {
    const int c = p % 9;
    t[p].lineAndBox = (kLineField << (p - c)) | (kBoxInBand << (c - c % 3));
    t[p].column = kColumnInBand << c;
  }
  return t;
}
inline constexpr std::array<PlaceMask, 27> kPlaceMasks = MakePlaceMasks();

// Bit 9 * b + d marks digit d in band b as changed since it was last examined.
constexpr std::uint32_t Mark(int d, int b) {
  return 1U << (kDigits * b + d);
}

// The marks of a set of digits (bit d for digit d + 1) in band b.
constexpr std::uint32_t Marks(unsigned digits, int b) {
  return digits << (kDigits * b);
}

inline constexpr unsigned kAllDigits = (1U << kDigits) - 1;
inline constexpr std::uint32_t kAllMarks =
    Marks(kAllDigits, 0) | Marks(kAllDigits, 1) | Marks(kAllDigits, 2);

// The digits marked in some band.
constexpr unsigned DigitsOfMarks(std::uint32_t marks) {
  return (marks | marks >> kDigits | marks >> (2 * kDigits)) & kAllDigits;
}

}  // namespace kavelt::solver_tables
