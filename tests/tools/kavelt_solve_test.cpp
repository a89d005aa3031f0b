#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

// What kavelt-solve reads from.
enum class Input {
  File,       // a file holding the input text
  Pipe,       // a pipe that a thread of the test fills with the input text
  Directory,  // the root folder, which cannot be read as a file
  Closed,     // no standard input at all
};

// What kavelt-solve writes to.
enum class Output {
  File,        // a file, read back into Result::out
  Full,        // /dev/full: every write fails with "no space left"
  Closed,      // no standard output at all
  BrokenPipe,  // a pipe whose reading end is closed, with SIGPIPE ignored
};

struct Invocation {
  std::string input;
  std::vector<std::string> args = {};
  Input in = Input::File;
  Output out = Output::File;
  // With Input::Pipe: this many bytes of 'x' go before `input`, made while they are written, so
  // that the test's own memory (which the program starts from) stays small.
  std::size_t leadingBytes = 0;
};

struct Result {
  int status = -1;
  std::vector<std::string> out;  // lines
  std::string err;
  long maxRssKiB = -1;  // peak resident memory of the run
};

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// A folder of its own for each run, so that tests can run in parallel.
class ScratchFolder {
 public:
  ScratchFolder() {
    std::string pattern = ::testing::TempDir() + "kavelt_solve_XXXXXX";
    if (::mkdtemp(pattern.data()) != nullptr) {
      path_ = pattern;
    }
  }
  ~ScratchFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  std::string file(const std::string& name) const { return path_ + "/" + name; }
  bool ok() const { return !path_.empty(); }

 private:
  std::string path_;
};

void WriteAllTo(int fd, const std::string& text) {
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) {
      continue;
    }
    if (n <= 0) {
      return;  // the program stopped reading
    }
    done += static_cast<std::size_t>(n);
  }
}

// Runs the built kavelt-solve as the run describes and waits for it.
Result Solve(const Invocation& run) {
  Result result;
  ScratchFolder scratch;
  EXPECT_TRUE(scratch.ok()) << std::strerror(errno);
  const std::string inPath = scratch.file("in.txt");
  const std::string outPath = scratch.file("out.txt");
  const std::string errPath = scratch.file("err.txt");
  if (run.in == Input::File) {
    std::ofstream(inPath, std::ios::binary) << run.input;
  }

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  int inPipe[2] = {-1, -1};
  switch (run.in) {
    case Input::File:
      posix_spawn_file_actions_addopen(&actions, 0, inPath.c_str(), O_RDONLY, 0);
      break;
    case Input::Pipe:
      EXPECT_EQ(::pipe2(inPipe, O_CLOEXEC), 0);
      posix_spawn_file_actions_adddup2(&actions, inPipe[0], 0);
      break;
    case Input::Directory:
      posix_spawn_file_actions_addopen(&actions, 0, "/", O_RDONLY, 0);
      break;
    case Input::Closed:
      posix_spawn_file_actions_addclose(&actions, 0);
      break;
  }
  int outPipe[2] = {-1, -1};
  switch (run.out) {
    case Output::File:
      posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                       0600);
      break;
    case Output::Full:
      posix_spawn_file_actions_addopen(&actions, 1, "/dev/full", O_WRONLY, 0);
      break;
    case Output::Closed:
      posix_spawn_file_actions_addclose(&actions, 1);
      break;
    case Output::BrokenPipe:
      // Nobody will ever read: the reading end is closed before the program starts.
      EXPECT_EQ(::pipe2(outPipe, O_CLOEXEC), 0);
      ::close(outPipe[0]);
      posix_spawn_file_actions_adddup2(&actions, outPipe[1], 1);
      break;
  }
  posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0600);

  // The test process ignores SIGPIPE (see main), and an ignored signal stays ignored in the
  // program; it gets the default action back unless the run is about a broken pipe.
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  sigset_t defaults;
  sigemptyset(&defaults);
  if (run.out != Output::BrokenPipe) {
    sigaddset(&defaults, SIGPIPE);
  }
  posix_spawnattr_setsigdefault(&attr, &defaults);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF);

  std::vector<std::string> argStrings{KAVELT_SOLVE_PATH};
  argStrings.insert(argStrings.end(), run.args.begin(), run.args.end());
  std::vector<char*> argv;
  for (std::string& a : argStrings) {
    argv.push_back(a.data());
  }
  argv.push_back(nullptr);
  pid_t pid = -1;
  const int spawned = posix_spawn(&pid, KAVELT_SOLVE_PATH, &actions, &attr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  if (outPipe[1] >= 0) {
    ::close(outPipe[1]);
  }
  EXPECT_EQ(spawned, 0) << std::strerror(spawned);

  std::thread feeder;
  if (inPipe[0] >= 0) {
    ::close(inPipe[0]);
    feeder = std::thread([&] {
      const std::string block(1 << 16, 'x');
      for (std::size_t left = run.leadingBytes; left > 0;) {
        const std::size_t n = std::min(left, block.size());
        WriteAllTo(inPipe[1], block.substr(0, n));
        left -= n;
      }
      WriteAllTo(inPipe[1], run.input);
      ::close(inPipe[1]);
    });
  }
  if (spawned == 0) {
    int raw = 0;
    rusage usage{};
    while (::wait4(pid, &raw, 0, &usage) < 0 && errno == EINTR) {
    }
    result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    result.maxRssKiB = usage.ru_maxrss;
  }
  if (feeder.joinable()) {
    feeder.join();
  }
  std::istringstream lines(ReadFile(outPath));
  for (std::string line; std::getline(lines, line);) {
    result.out.push_back(line);
  }
  result.err = ReadFile(errPath);
  return result;
}

Result Solve(const std::string& input, std::vector<std::string> args = {}) {
  return Solve(Invocation{input, std::move(args)});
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

constexpr int kIoErrorStatus = 3;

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
  std::size_t gridCharacters = 0;
  for (int k = 0; k < 81; ++k) {
    grid += std::string(1, kPuzzle[k]) + (k % 9 == 8 ? " | " : k % 3 == 2 ? " │ " : " ");
    gridCharacters += k % 9 == 8 || k % 3 == 2 ? 4 : 2;  // "│" is one character of three bytes
  }
  std::string shortGrid = grid.substr(2);  // one cell less
  std::string letter = kPuzzle;
  letter[4] = '|';  // 81 characters, of which one is a separator: 80 cells
  const Result run = Solve(grid + "\n" + shortGrid + "\n" + letter + "\n");
  EXPECT_EQ(run.status, 1);
  ASSERT_EQ(run.out.size(), 1U);
  EXPECT_EQ(Answer(run.out[0]), kSolution);
  EXPECT_EQ(run.err, "kavelt-solve: line 2: expected 81 characters, got " +
                         std::to_string(gridCharacters - 2) +
                         "\nkavelt-solve: line 3: character 5 is not a digit, '.' or '0'\n");
}

// Lengths and positions in messages are counted in characters, also when some take several bytes.
TEST(KaveltSolveTest, MessagesCountCharactersNotBytes) {
  const std::string e = "\xC3\xA9";        // é, two bytes
  const std::string box = "\xE2\x94\x82";  // │, three bytes: a grid line, not a cell
  const struct {
    std::string line;
    std::string message;
  } cases[] = {
      {std::string(79, '1') + e, "line 1: expected 81 characters, got 80\n"},
      {std::string(40, '.') + e + std::string(40, '.'),
       "line 1: character 41 is not a digit, '.' or '0'\n"},
      {box + std::string(80, '.'), "line 1: character 1 is not a digit, '.' or '0'\n"},
      {std::string(80, '.') + box, "line 1: character 81 is not a digit, '.' or '0'\n"},
      {std::string(81, '.') + e, "line 1: expected 81 characters, got 82\n"},
  };
  for (const auto& c : cases) {
    const Result run = Solve(c.line + "\n");
    EXPECT_EQ(run.status, 1) << c.message;
    EXPECT_EQ(run.err, "kavelt-solve: " + c.message);
    EXPECT_TRUE(run.out.empty()) << c.message;
  }
}

// A line far longer than any puzzle is reported without being kept in memory, and the lines
// after it are still solved. A comment may be as long as it likes.
TEST(KaveltSolveTest, HugeLineIsReportedWithBoundedMemory) {
  constexpr std::size_t kHugeBytes = 128u << 20;
  Invocation run;
  run.in = Input::Pipe;
  run.leadingBytes = kHugeBytes;
  run.input = "\n" + std::string(kPuzzle) + "\n#" + std::string(10000, 'c') + "\n" +
              std::string(8193, '.') + "\r\n" + kUnsolvable + "\n";
  const Result result = Solve(run);
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err,
            "kavelt-solve: line 1: expected 81 characters, got more than 8192 bytes\n"
            "kavelt-solve: line 4: expected 81 characters, got more than 8192 bytes\n");
  ASSERT_EQ(result.out.size(), 2U);
  EXPECT_EQ(Answer(result.out[0]), kSolution);
  EXPECT_EQ(Answer(result.out[1]), "unsolvable");
  // Holding the line would take 128 MiB; the bound leaves room for sanitizer builds.
  EXPECT_LT(result.maxRssKiB, 64 * 1024) << "peak resident memory in KiB";
}

// Every failure to read the input or to write the output ends the run at once with status 3 and one
// message that names the stream and the system's reason.
TEST(KaveltSolveTest, ReadAndWriteFailuresEndWithStatusThreeAndOneMessage) {
  std::string manyPuzzles;
  for (int i = 0; i < 200; ++i) {
    manyPuzzles += std::string(kPuzzle) + "\n";
  }
  const struct {
    const char* what;
    Input in;
    Output out;
    std::string message;
  } cases[] = {
      {"input is a folder", Input::Directory, Output::File,
       std::string("cannot read standard input: ") + std::strerror(EISDIR)},
      {"input closed", Input::Closed, Output::File,
       std::string("cannot read standard input: ") + std::strerror(EBADF)},
      {"output full", Input::File, Output::Full,
       std::string("cannot write to standard output: ") + std::strerror(ENOSPC)},
      {"output closed", Input::File, Output::Closed,
       std::string("cannot write to standard output: ") + std::strerror(EBADF)},
      {"nobody reads the output", Input::File, Output::BrokenPipe,
       std::string("cannot write to standard output: ") + std::strerror(EPIPE)},
  };
  for (const auto& c : cases) {
    const Result run = Solve(Invocation{manyPuzzles, {}, c.in, c.out});
    EXPECT_EQ(run.status, kIoErrorStatus) << c.what;
    EXPECT_EQ(run.err, "kavelt-solve: " + c.message + "\n") << c.what;
  }
}

TEST(KaveltSolveTest, HelpAndUsageErrors) {
  const Result help = Solve("", {"--help"});
  EXPECT_EQ(help.status, 0);
  ASSERT_FALSE(help.out.empty());
  EXPECT_EQ(help.out[0], "Usage: kavelt-solve < puzzles.txt");
  std::string allHelp;
  for (const std::string& line : help.out) {
    allHelp += line + "\n";
  }
  EXPECT_NE(allHelp.find("  3  standard input could not be read"), std::string::npos) << allHelp;

  const Result wrong = Solve(kPuzzle, {"extra"});
  EXPECT_EQ(wrong.status, 2);
  EXPECT_TRUE(wrong.out.empty());
  EXPECT_NE(wrong.err.find("Usage"), std::string::npos);

  const Result helpToFull = Solve(Invocation{"", {"--help"}, Input::File, Output::Full});
  EXPECT_EQ(helpToFull.status, kIoErrorStatus);
  EXPECT_NE(helpToFull.err.find("cannot write to standard output"), std::string::npos)
      << helpToFull.err;
}

}  // namespace

int main(int argc, char** argv) {
  // The feeding thread must see a closed pipe as an error, not die of it.
  ::signal(SIGPIPE, SIG_IGN);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
