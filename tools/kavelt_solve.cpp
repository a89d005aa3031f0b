// kavelt-solve: solves puzzles in batch with the program's own solver, one per line.

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>
#include <string_view>

#include "model/puzzle_text.h"
#include "model/solver.h"

namespace {

constexpr const char* kUsage =
    "Usage: kavelt-solve < puzzles.txt\n"
    "\n"
    "Reads one puzzle per line from standard input: 81 characters, row by row (character k is\n"
    "row k/9, column k%9), '1'..'9' for a given digit and '.' or '0' for an empty cell.\n"
    "\n"
    "For each puzzle it writes one line to standard output, flushed at once: the 81-character\n"
    "completion in the same order, or 'unsolvable', then a space and the seconds the solve took.\n"
    "The completion is the first one in the search order of the program's solver.\n"
    "\n"
    "Line endings: a trailing carriage return is ignored, so files with CRLF endings work.\n"
    "Skipped lines: blank lines and lines starting with '#' (comments) produce no output.\n"
    "Malformed lines (wrong length or any other character) produce no output line; a message\n"
    "naming the line number goes to standard error, and the remaining lines are still solved.\n"
    "Characters are counted as UTF-8 characters. A line longer than 8192 bytes is reported as\n"
    "soon as that is seen, and the rest of it is skipped unread into memory.\n"
    "\n"
    "Exit status:\n"
    "  0  every line was a puzzle, a blank line or a comment\n"
    "  1  at least one line was malformed\n"
    "  2  usage error\n"
    "  3  standard input could not be read or standard output could not be written (a closed\n"
    "     or full output, or a broken pipe while SIGPIPE is ignored); a message says which, and\n"
    "     nothing more is read\n";

enum ExitStatus { kOk = 0, kMalformed = 1, kUsageError = 2, kIoError = 3 };

constexpr std::size_t kPuzzleLength = kavelt::kPuzzleCells;
// The longest line that is kept in memory: the longest text the puzzle-text reader takes. A
// longer line is reported when its byte kMaxLineBytes + 1 arrives and is skipped up to its end.
constexpr std::size_t kMaxLineBytes = kavelt::kMaxPuzzleTextBytes;

bool IsUtf8Continuation(char ch) {
  return (static_cast<unsigned char>(ch) & 0xC0) == 0x80;
}

// The number of characters in `text`: every byte that does not continue a UTF-8 sequence starts a
// character.
std::size_t CharacterCount(std::string_view text) {
  std::size_t count = 0;
  for (const char ch : text) {
    count += IsUtf8Continuation(ch) ? 0 : 1;
  }
  return count;
}

// Turns one puzzle line into a board with the program's puzzle-text reader, so that white space
// and grid separators between the cells are dropped as everywhere else. On a fault writes a message
// naming the line and returns false: the length when the line is not 81 characters long, otherwise
// the first character that is not a cell. Lengths and positions count characters, not bytes.
bool ParsePuzzleLine(std::string_view line, std::uint64_t lineNo, kavelt::TextBoard& bd) {
  const kavelt::PuzzleReading reading = kavelt::ReadPuzzleText(line);
  if (reading.ok()) {
    bd = reading.board;
    return true;
  }
  const std::size_t length = CharacterCount(line);
  if (length != kPuzzleLength) {
    std::cerr << "kavelt-solve: line " << lineNo << ": expected " << kPuzzleLength
              << " characters, got " << length << "\n";
    return false;
  }
  // Every byte before the first one that is not '0'..'9' or '.' is a one-byte character, so that
  // byte's index is also its character index.
  const std::size_t k = line.find_first_not_of(".0123456789");
  std::cerr << "kavelt-solve: line " << lineNo << ": character " << (k + 1)
            << " is not a digit, '.' or '0'\n";
  return false;
}

// Reports a failed read or write of a standard stream with the system's reason.
void ReportIoError(const char* what, int err) {
  std::cerr << "kavelt-solve: cannot " << what << ": " << std::strerror(err) << "\n";
}

// Waits until `fd` is ready for `events`, for descriptors that were set to non-blocking mode.
void WaitReady(int fd, short events) {
  pollfd p{fd, events, 0};
  while (::poll(&p, 1, -1) < 0 && errno == EINTR) {
  }
}

// Writes all of `text` to standard output. Returns 0, or the errno of the failed write.
int WriteAll(std::string_view text) {
  while (!text.empty()) {
    const ssize_t n = ::write(STDOUT_FILENO, text.data(), text.size());
    if (n < 0) {
      if (errno == EINTR) {
        continue;
      }
      if (errno == EAGAIN || errno == EWOULDBLOCK) {
        WaitReady(STDOUT_FILENO, POLLOUT);
        continue;
      }
      return errno;
    }
    text.remove_prefix(static_cast<std::size_t>(n));
  }
  return 0;
}

// Reads standard input in blocks and hands out its lines, without their line break. Memory stays
// bounded by the block and kMaxLineBytes, however long a line is.
class LineReader {
 public:
  enum class Next {
    Line,      // line() holds the next line
    TooLong,   // the next line has more than kMaxLineBytes bytes; it has been skipped
    End,       // end of input
    ReadError  // error() holds the errno of the failed read
  };

  Next next() {
    line_.clear();
    bool tooLong = false;
    bool sawAny = false;
    for (;;) {
      if (pos_ == filled_) {
        const int got = fill();
        if (got < 0) {
          return Next::ReadError;
        }
        if (got == 0) {
          // A last line without a line break still counts.
          return tooLong ? Next::TooLong : (sawAny ? Next::Line : Next::End);
        }
      }
      sawAny = true;
      const char* begin = buffer_ + pos_;
      const char* newline = static_cast<const char*>(std::memchr(begin, '\n', filled_ - pos_));
      const std::size_t take = newline ? static_cast<std::size_t>(newline - begin) : filled_ - pos_;
      if (!tooLong) {
        if (line_.size() + take > kMaxLineBytes) {
          tooLong = true;
          keptStart_ = line_.empty() ? (take > 0 ? begin[0] : '\0') : line_.front();
          line_.clear();
        } else {
          line_.append(begin, take);
        }
      }
      pos_ += take;
      if (newline) {
        ++pos_;
        return tooLong ? Next::TooLong : Next::Line;
      }
    }
  }

  const std::string& line() const { return line_; }
  // The first byte of the line that was too long.
  char tooLongStart() const { return keptStart_; }
  int error() const { return error_; }

 private:
  // Reads the next block. Returns its size, 0 at the end of input, -1 on an error.
  int fill() {
    pos_ = filled_ = 0;
    for (;;) {
      const ssize_t n = ::read(STDIN_FILENO, buffer_, sizeof buffer_);
      if (n >= 0) {
        filled_ = static_cast<std::size_t>(n);
        return static_cast<int>(n);
      }
      if (errno == EINTR) {
        continue;
      }
      if (errno == EAGAIN || errno == EWOULDBLOCK) {
        WaitReady(STDIN_FILENO, POLLIN);
        continue;
      }
      error_ = errno;
      return -1;
    }
  }

  char buffer_[64 * 1024];
  std::size_t pos_ = 0;
  std::size_t filled_ = 0;
  std::string line_;
  char keptStart_ = '\0';
  int error_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1) {
    const std::string_view arg = argv[1];
    if (argc == 2 && (arg == "-h" || arg == "--help")) {
      if (const int err = WriteAll(kUsage); err != 0) {
        ReportIoError("write to standard output", err);
        return kIoError;
      }
      return kOk;
    }
    std::cerr << kUsage;
    return kUsageError;
  }

  std::ios::sync_with_stdio(false);
  bool anyMalformed = false;
  std::string out;
  kavelt::TextBoard bd;
  static LineReader reader;  // keeps its 64 KiB block off the stack
  for (std::uint64_t lineNo = 1;; ++lineNo) {
    const LineReader::Next next = reader.next();
    if (next == LineReader::Next::End) {
      break;
    }
    if (next == LineReader::Next::ReadError) {
      ReportIoError("read standard input", reader.error());
      return kIoError;
    }
    if (next == LineReader::Next::TooLong) {
      if (reader.tooLongStart() != '#') {  // a long comment is still a comment
        std::cerr << "kavelt-solve: line " << lineNo << ": expected " << kPuzzleLength
                  << " characters, got more than " << kMaxLineBytes << " bytes\n";
        anyMalformed = true;
      }
      continue;
    }
    std::string_view line = reader.line();
    if (!line.empty() && line.back() == '\r') {
      line.remove_suffix(1);
    }
    if (line.empty() || line.front() == '#') {
      continue;
    }
    if (!ParsePuzzleLine(line, lineNo, bd)) {
      anyMalformed = true;
      continue;
    }

    const auto start = std::chrono::steady_clock::now();
    const bool solved = kavelt::SolveSudoku(bd);
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;

    out.clear();
    if (solved) {
      for (std::size_t k = 0; k < kPuzzleLength; ++k) {
        out += bd[k % 9][k / 9];
      }
    } else {
      out = "unsolvable";
    }
    char seconds[32];
    std::snprintf(seconds, sizeof seconds, " %.9f\n", took.count());
    out += seconds;
    if (const int err = WriteAll(out); err != 0) {
      ReportIoError("write to standard output", err);
      return kIoError;
    }
  }
  return anyMalformed ? kMalformed : kOk;
}
