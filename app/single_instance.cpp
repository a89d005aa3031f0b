#include "app/single_instance.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

namespace kavelt {

namespace {

using Clock = std::chrono::steady_clock;

// How often a lock that is held by someone else is tried again.
constexpr std::chrono::milliseconds kRetryPause{10};

int FlockRetrying(int fd, int operation) {
  int r;
  do {
    r = ::flock(fd, operation);
  } while (r != 0 && errno == EINTR);
  return r;
}

// Tries the non-blocking lock `operation` until it succeeds or `deadline` has passed. Returns true
// when the lock was had; false with errno EWOULDBLOCK when it stayed held, or the error of flock.
bool FlockUntil(int fd, int operation, Clock::time_point deadline) {
  for (;;) {
    if (FlockRetrying(fd, operation | LOCK_NB) == 0) {
      return true;
    }
    if (errno != EWOULDBLOCK || Clock::now() >= deadline) {
      return false;
    }
    std::this_thread::sleep_for(kRetryPause);
  }
}

std::string Describe(const std::string& what, int err) {
  return what + ": " + std::strerror(err);
}

bool IsAbsolute(const char* path) {
  return path != nullptr && path[0] == '/';
}

std::string ModeText(mode_t mode) {
  char text[8];
  std::snprintf(text, sizeof text, "%04o", static_cast<unsigned>(mode & 07777));
  return text;
}

// Sets errno and the problem text of a refusal; returns -1.
int Refuse(int err, std::string text, std::string* problem, int fdToClose = -1) {
  if (fdToClose >= 0) {
    ::close(fdToClose);
  }
  if (problem != nullptr) {
    *problem = std::move(text);
  }
  errno = err;
  return -1;
}

int OpenFolder(int atFd, const char* path, int extraFlags) {
  return ::openat(atFd, path, O_RDONLY | O_DIRECTORY | O_CLOEXEC | extraFlags);
}

}  // namespace

std::string FallbackLockFolderPath() {
  const char* cache = std::getenv("XDG_CACHE_HOME");
  if (IsAbsolute(cache)) {
    return std::string(cache) + "/kavelt";
  }
  const char* home = std::getenv("HOME");
  if (!IsAbsolute(home)) {
    const passwd* user = ::getpwuid(::geteuid());
    home = user != nullptr ? user->pw_dir : nullptr;
  }
  if (!IsAbsolute(home)) {
    return {};
  }
  return std::string(home) + "/.cache/kavelt";
}

LockFolder DefaultLockFolder() {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  std::string why;
  if (runtime == nullptr || runtime[0] == '\0') {
    why = "XDG_RUNTIME_DIR is not set";
  } else if (!IsAbsolute(runtime)) {
    why = "XDG_RUNTIME_DIR is not an absolute path";
  } else {
    std::string problem;
    const int fd = OpenOwnPrivateFolder(runtime, &problem);
    if (fd >= 0) {
      ::close(fd);
      return LockFolder{runtime, false};
    }
    struct stat named {};
    if (::lstat(runtime, &named) != 0 && (errno == ENOENT || errno == ENOTDIR)) {
      // Named but missing: the session's setting is broken, and no other place is guessed.
      return LockFolder{runtime, false};
    }
    why = "XDG_RUNTIME_DIR " + problem;
  }
  return LockFolder{FallbackLockFolderPath(), true, why};
}

int OpenOwnPrivateFolder(const std::string& path, std::string* problem) {
  const int fd = OpenFolder(AT_FDCWD, path.c_str(), 0);
  if (fd < 0) {
    return Refuse(errno, Describe(path, errno), problem);
  }
  // The folder opened is the one checked: a swap after this cannot change what fd refers to.
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    return Refuse(errno, Describe(path, errno), problem, fd);
  }
  if (st.st_uid != ::geteuid()) {
    return Refuse(EPERM, path + " is owned by uid " + std::to_string(st.st_uid), problem, fd);
  }
  if ((st.st_mode & 0077) != 0) {
    return Refuse(EPERM, path + " is open to group or others (mode " + ModeText(st.st_mode) + ")",
                  problem, fd);
  }
  return fd;
}

int OpenPrivateFolder(const std::string& path, std::string* problem) {
  std::string trimmed = path;
  while (trimmed.size() > 1 && trimmed.back() == '/') {
    trimmed.pop_back();
  }
  if (trimmed.empty()) {
    return Refuse(ENOENT, "(none: no home folder)", problem);
  }
  const std::size_t slash = trimmed.rfind('/');
  const std::string parent =
      slash == std::string::npos ? "." : (slash == 0 ? "/" : trimmed.substr(0, slash));
  const std::string name = slash == std::string::npos ? trimmed : trimmed.substr(slash + 1);

  // Everything below happens relative to the parent folder that was checked.
  int parentFd = OpenFolder(AT_FDCWD, parent.c_str(), 0);
  if (parentFd < 0 && errno == ENOENT && ::mkdir(parent.c_str(), 0700) == 0) {
    parentFd = OpenFolder(AT_FDCWD, parent.c_str(), 0);
  }
  if (parentFd < 0) {
    return Refuse(errno, Describe(parent, errno), problem);
  }
  struct stat up {};
  if (::fstat(parentFd, &up) != 0) {
    return Refuse(errno, Describe(parent, errno), problem, parentFd);
  }
  // Another user who may rename or remove entries of the parent could swap the folder for one of
  // their own between two starts; a sticky folder such as /tmp lets only the owner do that.
  if (up.st_uid != ::geteuid() && up.st_uid != 0) {
    return Refuse(EPERM, parent + " is owned by uid " + std::to_string(up.st_uid), problem,
                  parentFd);
  }
  if ((up.st_mode & 0022) != 0 && (up.st_mode & S_ISVTX) == 0) {
    return Refuse(EPERM, parent + " can be changed by others (mode " + ModeText(up.st_mode) + ")",
                  problem, parentFd);
  }

  if (::mkdirat(parentFd, name.c_str(), 0700) != 0 && errno != EEXIST) {
    return Refuse(errno, Describe(path, errno), problem, parentFd);
  }
  // O_NOFOLLOW refuses a symbolic link in the folder's place (ELOOP), O_DIRECTORY anything else
  // that is not a folder (ENOTDIR).
  const int fd = OpenFolder(parentFd, name.c_str(), O_NOFOLLOW);
  int openErr = errno;
  struct stat entry {};
  if (fd < 0 && openErr == ENOTDIR &&
      ::fstatat(parentFd, name.c_str(), &entry, AT_SYMLINK_NOFOLLOW) == 0 &&
      S_ISLNK(entry.st_mode)) {
    openErr = ELOOP;  // a link to a folder: O_DIRECTORY answered first
  }
  ::close(parentFd);
  if (fd < 0) {
    return Refuse(openErr, Describe(path, openErr), problem);
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    return Refuse(errno, Describe(path, errno), problem, fd);
  }
  if (st.st_uid != ::geteuid()) {
    return Refuse(EPERM, path + " is owned by uid " + std::to_string(st.st_uid), problem, fd);
  }
  // Nobody else may add, remove or replace the lock files.
  if ((st.st_mode & 0077) != 0 && ::fchmod(fd, 0700) != 0) {
    return Refuse(errno, Describe(path, errno), problem, fd);
  }
  return fd;
}

SingleInstanceGuard::SingleInstanceGuard(const LockFolder& folder, std::string_view name) {
  std::vector<std::string> notes;
  if (!folder.notice.empty()) {
    notes.push_back(folder.notice);
  }
  std::string problem;
  const int dirFd = folder.createPrivate ? OpenPrivateFolder(folder.path, &problem)
                                         : OpenOwnPrivateFolder(folder.path, &problem);
  int gateFd = -1;
  int lockFd = -1;
  if (dirFd < 0) {
    error_ = "lock folder " + problem;
  } else {
    const std::string base(name);
    const int flags = O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC;
    gateFd = ::openat(dirFd, (base + ".gate").c_str(), flags, 0600);
    const int gateErr = errno;
    lockFd = gateFd < 0 ? -1 : ::openat(dirFd, (base + ".lock").c_str(), flags, 0600);
    const int lockErr = errno;
    ::close(dirFd);
    if (gateFd < 0 || lockFd < 0) {
      error_ = gateFd < 0 ? Describe("gate file", gateErr) : Describe("lock file", lockErr);
    }
  }

  State decided = State::Unguarded;
  if (gateFd >= 0 && lockFd >= 0) {
    bool withoutGate = false;
    decided = decide(gateFd, lockFd, withoutGate);
    if (withoutGate) {
      notes.push_back("the gate in " + folder.path + " stayed taken for " +
                      std::to_string(kGateWait.count()) + " ms; decided without it");
    }
  }
  if (gateFd >= 0) {
    ::close(gateFd);  // releases the gate
  }

  if (decided == State::Unguarded) {
    if (lockFd >= 0) {
      ::close(lockFd);
    }
    notes.push_back("running without the one-copy guard: " + error_);
  } else {
    state_ = decided;
    lockFd_ = lockFd;
    folderPath_ = folder.path;
    if (!folder.notice.empty()) {
      notes.push_back("the one-copy lock is in " + folder.path);
    }
  }

  if (!notes.empty()) {
    notice_ = "Kavelt: " + notes.front();
    for (std::size_t i = 1; i < notes.size(); ++i) {
      notice_ += "; " + notes[i];
    }
    std::fprintf(stderr, "%s\n", notice_.c_str());
  }
}

SingleInstanceGuard::State SingleInstanceGuard::decide(int gateFd, int lockFd, bool& withoutGate) {
  // Copies that start together take the gate one after the other, so the test below and the change
  // to a shared hold happen for one copy at a time.
  if (FlockUntil(gateFd, LOCK_EX, Clock::now() + kGateWait)) {
    State decided = State::Unguarded;
    if (FlockRetrying(lockFd, LOCK_EX | LOCK_NB) == 0) {
      decided = State::First;
    } else if (errno == EWOULDBLOCK) {
      decided = State::Refused;
    } else {
      error_ = Describe("lock test", errno);
      return State::Unguarded;
    }
    // First or refused, this copy now holds the marker as long as it runs. Others hold it
    // exclusively only for a moment, inside the gate or in a decision without it, so the wait is
    // bounded too.
    if (!FlockUntil(lockFd, LOCK_SH, Clock::now() + kUndecidedWait)) {
      error_ = Describe("shared hold", errno);
      return State::Unguarded;
    }
    return decided;
  }
  if (errno != EWOULDBLOCK) {
    error_ = Describe("gate lock", errno);
    return State::Unguarded;
  }

  // The gate stays taken, for instance by a copy that was stopped in the middle of its start.
  // Decide on the marker alone: free means no copy runs, held shared means one does. Held
  // exclusively, someone is deciding right now; give them a moment, then run.
  withoutGate = true;
  const Clock::time_point deadline = Clock::now() + kUndecidedWait;
  for (;;) {
    if (FlockRetrying(lockFd, LOCK_EX | LOCK_NB) == 0) {
      // Hold the marker shared, as every copy does. Between the two locks another copy without
      // the gate could test the marker and find it free too; only a taken gate opens that window.
      if (FlockUntil(lockFd, LOCK_SH, deadline + kUndecidedWait)) {
        return State::First;
      }
      break;
    }
    if (errno == EWOULDBLOCK && FlockRetrying(lockFd, LOCK_SH | LOCK_NB) == 0) {
      return State::Refused;
    }
    if (errno != EWOULDBLOCK) {
      error_ = Describe("lock test", errno);
      return State::Unguarded;
    }
    if (Clock::now() >= deadline) {
      break;
    }
    std::this_thread::sleep_for(kRetryPause);
  }
  error_ =
      "the gate and the lock in the lock folder stay taken by a copy that does not finish "
      "its start";
  return State::Unguarded;
}

SingleInstanceGuard::~SingleInstanceGuard() {
  if (lockFd_ >= 0) {
    ::close(lockFd_);
  }
}

}  // namespace kavelt
