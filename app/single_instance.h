#pragma once

#include <string>
#include <string_view>

namespace kavelt {

// Where the lock files of the guard live.
struct LockFolder {
  std::string path;
  // True for the fallback folder that this program creates itself: it must be a real folder (not a
  // symbolic link), owned by the current user, and is made private (mode 0700). The user's runtime
  // folder is private by definition and is used as it is.
  bool createPrivate = false;
};

// $XDG_RUNTIME_DIR when it is set to an absolute path, otherwise /tmp/kavelt-<uid>.
LockFolder DefaultLockFolder();

// Opens the folder at `path` as a private folder of the current user, creating it with mode 0700
// when it is missing. Refuses (returns -1, errno saying why) a symbolic link (ELOOP), anything
// else that is not a folder (ENOTDIR) and a folder owned by another user (EPERM). Returns an open
// O_CLOEXEC descriptor of the folder.
int OpenPrivateFolder(const std::string& path);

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
class SingleInstanceGuard {
 public:
  enum class State {
    First,      // no other copy holds the marker
    Refused,    // another copy holds it
    Unguarded,  // the marker could not be set up; the copy runs as a first copy
  };

  explicit SingleInstanceGuard(const LockFolder& folder, std::string_view name = "Zorvo");
  ~SingleInstanceGuard();
  SingleInstanceGuard(const SingleInstanceGuard&) = delete;
  SingleInstanceGuard& operator=(const SingleInstanceGuard&) = delete;

  State state() const { return state_; }
  // The folder that holds the lock files, empty when unguarded.
  const std::string& folderPath() const { return folderPath_; }
  // What went wrong when unguarded (for diagnostics).
  const std::string& error() const { return error_; }

 private:
  State state_ = State::Unguarded;
  int lockFd_ = -1;
  std::string folderPath_;
  std::string error_;
};

}  // namespace kavelt
