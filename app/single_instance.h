#pragma once

#include <chrono>
#include <string>
#include <string_view>

namespace kavelt {

// Where the lock files of the guard live.
struct LockFolder {
  std::string path;
  // True for the fallback folder that this program creates itself: it must be a real folder (not a
  // symbolic link), owned by the current user, in a parent folder that no other user can change,
  // and is made private (mode 0700). Otherwise the folder must already be a private folder of the
  // user (owner only, no access for group or others), as the user's runtime folder is.
  bool createPrivate = false;
  // Why the user's runtime folder is not used (for example "XDG_RUNTIME_DIR is not set"); empty
  // when it is.
  std::string notice = {};
};

// $XDG_RUNTIME_DIR when it is an absolute path to a folder owned by the user with no access for
// group or others. When it is unset, relative, or names something else (a file, another user's
// folder, a folder others can reach), the fallback folder below, with a notice saying why. A
// runtime folder that is named but missing is kept: the guard then cannot be set up, runs
// unguarded and says so.
LockFolder DefaultLockFolder();

// The fallback folder: "kavelt" in $XDG_CACHE_HOME when that is absolute, otherwise in the .cache
// folder of $HOME (or of the home folder in the user database when $HOME is not absolute). Only the
// user can create entries there, so no other user can take the name first.
std::string FallbackLockFolderPath();

// Opens the folder at `path` as a private folder of the current user, creating it with mode 0700
// when it is missing (and its parent folder too, when that is missing). Refuses (returns -1, errno
// saying why) a symbolic link (ELOOP), anything else that is not a folder (ENOTDIR), a folder
// owned by another user (EPERM), and a parent folder that another user owns or may change
// (EPERM). Tightens a loose mode of the folder to 0700. Returns an open O_CLOEXEC descriptor of
// the folder. `problem`, when given, receives a one-line description of a refusal.
int OpenPrivateFolder(const std::string& path, std::string* problem = nullptr);

// Opens the folder at `path` when it is a private folder of the current user: owned by the user,
// no access for group or others. Refuses anything else with -1 (errno ENOTDIR, EPERM or the error
// of open); `problem`, when given, receives a one-line description.
int OpenOwnPrivateFolder(const std::string& path, std::string* problem = nullptr);

// The single-instance guard: a named marker held by every running copy of the program in one user
// session, like a named mutex that every copy opens and keeps until it ends.
//
// It is built on flock(2) on two files in the lock folder:
//   <name>.gate  held exclusively for the short moment in which a copy decides, so that copies
//                starting at the same time decide one after the other;
//   <name>.lock  a LOCK_EX|LOCK_NB test on it succeeds only when no other copy holds it; after the
//                test every copy, first or refused, holds it with LOCK_SH until its process ends.
// The kernel drops a flock when the last descriptor of its open file is closed, so the marker is
// gone once every holder has ended, also after a crash or kill -9. A flock belongs to the open file
// description: two guards in one process behave like two processes.
//
// The gate is waited for at most kGateWait (a copy stopped while it holds the gate must not block
// every later start). Without the gate the copy decides on the marker alone: free means first, held
// shared means refused; held exclusively by a copy that does not finish its decision within
// kUndecidedWait, the copy runs unguarded.
//
// Whenever the copy does not use the user's runtime folder, decides without the gate or runs
// unguarded, the constructor writes notice() to standard error.
class SingleInstanceGuard {
 public:
  enum class State {
    First,      // no other copy holds the marker
    Refused,    // another copy holds it
    Unguarded,  // the marker could not be set up; the copy runs as a first copy
  };

  static constexpr std::chrono::milliseconds kGateWait{1500};
  static constexpr std::chrono::milliseconds kUndecidedWait{500};

  explicit SingleInstanceGuard(const LockFolder& folder, std::string_view name = "Zorvo");
  ~SingleInstanceGuard();
  SingleInstanceGuard(const SingleInstanceGuard&) = delete;
  SingleInstanceGuard& operator=(const SingleInstanceGuard&) = delete;

  State state() const { return state_; }
  // The folder that holds the lock files, empty when unguarded.
  const std::string& folderPath() const { return folderPath_; }
  // What went wrong when unguarded (for diagnostics).
  const std::string& error() const { return error_; }
  // The line written to standard error (without its line break), empty when the copy decided in
  // the runtime folder in the ordinary way.
  const std::string& notice() const { return notice_; }

 private:
  State decide(int gateFd, int lockFd, bool& withoutGate);

  State state_ = State::Unguarded;
  int lockFd_ = -1;
  std::string folderPath_;
  std::string error_;
  std::string notice_;
};

}  // namespace kavelt
