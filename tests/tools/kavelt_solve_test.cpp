#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Result {
  int status = -1;
  std::vector<std::string> out;  // lines
  std::string err;
};

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Runs kavelt-solve with `input` on standard input.
Result Solve(const std::string& input, const std::string& args = "") {
  // ctest runs the cases of this file as parallel processes: each gets files of its own.
  const std::string dir = ::testing::TempDir() + "kavelt_solve_" + std::to_string(getpid()) + "_";
  const std::string in = dir + "in.txt";
  const std::string out = dir + "out.txt";
  const std::string err = dir + "err.txt";
  std::ofstream(in, std::ios::binary) << input;
  const std::string command = std::string("'") + KAVELT_SOLVE_PATH + "' " + args + " < '" + in +
                              "' > '" + out + "' 2> '" + err + "'";
  const int raw = std::system(command.c_str());
  Result result;
  result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  std::istringstream lines(ReadFile(out));
  for (std::string line; std::getline(lines, line);) {
    result.out.push_back(line);
  }
  result.err = ReadFile(err);
  for (const std::string& file : {in, out, err}) {
    std::remove(file.c_str());
  }
  return result;
}

// The answer part of an output line, after checking that the rest is " <seconds>".
std::string Answer(const std::string& line) {
  const std::size_t space = line.find(' ');
  EXPECT_NE(space, std::string::npos) << line;
  if (space == std::string::npos) {
    return line;
  }
  const std::string seconds = line.substr(space + 1);
  char* end = nullptr;
  const double value = std::strtod(seconds.c_str(), &end);
  EXPECT_TRUE(end != seconds.c_str() && *end == '\0') << line;
  EXPECT_GE(value, 0.0) << line;
  return line.substr(0, space);
}

// A puzzle with one solution (from the hardest set, relabelled).
constexpr const char* kPuzzle =
    "........5.....2.73..4.8.6...9.........38.6.1.4...1......9.6.1.......5.3....7....2";
constexpr const char* kSolution =
    "936471285815692473724583691691354728573826914482917356359268147267145839148739562";
// bd[0][0..7] hold 1..8 and bd[1][8] holds 9: bd[0][8] admits no digit.
constexpr const char* kUnsolvable =
    "1........2........3........4........5........6........7........8.........9.......";
// The empty board's first completion in search order, which goes down the columns of the text:
// character k is bd[k % 9][k / 9].
constexpr const char* kEmptyCompletion =
    "147238569258169347369457128471382695582691473693574281714823956825916734936745812";

TEST(KaveltSolveTest, AnswersEachPuzzleLineInOrder) {
  const std::string empty(81, '.');
  const std::string zeros(81, '0');
  const Result run = Solve(std::string(kPuzzle) + "\n" + kUnsolvable + "\n" + empty + "\n" + zeros +
                           "\n" + kSolution + "\n");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "");
  ASSERT_EQ(run.out.size(), 5U);
  EXPECT_EQ(Answer(run.out[0]), kSolution);
  EXPECT_EQ(Answer(run.out[1]), "unsolvable");
  EXPECT_EQ(Answer(run.out[2]), kEmptyCompletion);
  EXPECT_EQ(Answer(run.out[3]), kEmptyCompletion);
  EXPECT_EQ(Answer(run.out[4]), kSolution);  // a full board comes back as it is
}

TEST(KaveltSolveTest, SkipsBlankAndCommentLinesAndAcceptsCrLf) {
  const Result run = Solve("# a comment\n\n\r\n" + std::string(kPuzzle) + "\r\n   \n" + kPuzzle);
  // "   " is not blank (only an empty line is) and is reported as line 5.
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("line 5"), std::string::npos) << run.err;
  ASSERT_EQ(run.out.size(), 2U);
  EXPECT_EQ(Answer(run.out[0]), kSolution);
  EXPECT_EQ(Answer(run.out[1]), kSolution);  // the last line needs no line break
}

TEST(KaveltSolveTest, ReportsMalformedLinesByNumberAndGoesOn) {
  std::string badChar = kPuzzle;
  badChar[10] = 'x';
  const std::string shortLine(80, '.');
  const std::string longLine = std::string(kPuzzle) + "1";
  const Result run = Solve(badChar + "\n" + kPuzzle + "\n" + shortLine + "\n" + longLine + "\n" +
                           kUnsolvable + "\n");
  EXPECT_EQ(run.status, 1);
  ASSERT_EQ(run.out.size(), 2U);
  EXPECT_EQ(Answer(run.out[0]), kSolution);
  EXPECT_EQ(Answer(run.out[1]), "unsolvable");
  EXPECT_NE(run.err.find("line 1: character 11"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("line 3: expected 81 characters, got 80"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("line 4: expected 81 characters, got 82"), std::string::npos) << run.err;
  EXPECT_EQ(run.err.find("line 2"), std::string::npos) << run.err;
  EXPECT_EQ(run.err.find("line 5"), std::string::npos) << run.err;
}

// A line copied from a printed grid (spaces and grid lines between the cells) solves like the
// plain line; lines that still hold no puzzle get the same messages as plain lines.
TEST(KaveltSolveTest, DropsSeparatorsWithinALine) {
  std::string grid;
  for (int k = 0; k < 81; ++k) {
    grid += std::string(1, kPuzzle[k]) + (k % 9 == 8 ? " | " : k % 3 == 2 ? " │ " : " ");
  }
  std::string shortGrid = grid.substr(2);  // one cell less
  std::string letter = kPuzzle;
  letter[4] = '|';  // 81 characters, of which one is a separator: 80 cells
  const Result run = Solve(grid + "\n" + shortGrid + "\n" + letter + "\n");
  EXPECT_EQ(run.status, 1);
  ASSERT_EQ(run.out.size(), 1U);
  EXPECT_EQ(Answer(run.out[0]), kSolution);
  EXPECT_EQ(run.err, "kavelt-solve: line 2: expected 81 characters, got " +
                         std::to_string(shortGrid.size()) +
                         "\nkavelt-solve: line 3: character 5 is not a digit, '.' or '0'\n");
}

TEST(KaveltSolveTest, HelpAndUsageErrors) {
  const Result help = Solve("", "--help");
  EXPECT_EQ(help.status, 0);
  ASSERT_FALSE(help.out.empty());
  EXPECT_EQ(help.out[0], "Usage: kavelt-solve < puzzles.txt");
  const Result wrong = Solve(kPuzzle, "extra");
  EXPECT_EQ(wrong.status, 2);
  EXPECT_TRUE(wrong.out.empty());
  EXPECT_NE(wrong.err.find("Usage"), std::string::npos);
}

}  // namespace
