#include "app/single_instance.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace kavelt {

namespace {

int FlockRetrying(int fd, int operation) {
  int r;
  do {
    r = ::flock(fd, operation);
  } while (r != 0 && errno == EINTR);
  return r;
}

std::string Describe(const std::string& what, int err) {
  return what + ": " + std::strerror(err);
}

}  // namespace

LockFolder DefaultLockFolder() {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime != nullptr && runtime[0] == '/') {
    return LockFolder{runtime, false};
  }
  return LockFolder{"/tmp/kavelt-" + std::to_string(::geteuid()), true};
}

int OpenPrivateFolder(const std::string& path) {
  if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) {
    return -1;
  }
  // lstat does not follow a symbolic link, so a link shows up as a link and is refused. errno
  // tells why a folder is refused (mkdir has left EEXIST in it).
  struct stat named {};
  if (::lstat(path.c_str(), &named) != 0) {
    return -1;
  }
  if (!S_ISDIR(named.st_mode)) {
    errno = S_ISLNK(named.st_mode) ? ELOOP : ENOTDIR;
    return -1;
  }
  if (named.st_uid != ::geteuid()) {
    errno = EPERM;
    return -1;
  }
  const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) {
    return -1;
  }
  // The folder opened must be the one checked, not one swapped in since.
  struct stat opened {};
  const bool statted = ::fstat(fd, &opened) == 0;
  if (!statted || opened.st_dev != named.st_dev || opened.st_ino != named.st_ino) {
    const int err = statted ? ESTALE : errno;
    ::close(fd);
    errno = err;
    return -1;
  }
  // Nobody else may add, remove or replace the lock files.
  if ((opened.st_mode & 0077) != 0 && ::fchmod(fd, 0700) != 0) {
    const int err = errno;
    ::close(fd);
    errno = err;
    return -1;
  }
  return fd;
}

SingleInstanceGuard::SingleInstanceGuard(const LockFolder& folder, std::string_view name) {
  const int dirFd = folder.createPrivate
                        ? OpenPrivateFolder(folder.path)
                        : ::open(folder.path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dirFd < 0) {
    error_ = Describe("lock folder " + folder.path, errno);
    return;
  }
  const std::string base(name);
  const int flags = O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC;
  const int gateFd = ::openat(dirFd, (base + ".gate").c_str(), flags, 0600);
  const int gateErr = errno;
  const int lockFd = gateFd < 0 ? -1 : ::openat(dirFd, (base + ".lock").c_str(), flags, 0600);
  const int lockErr = errno;
  ::close(dirFd);
  if (gateFd < 0 || lockFd < 0) {
    error_ = gateFd < 0 ? Describe("gate file", gateErr) : Describe("lock file", lockErr);
    if (gateFd >= 0) {
      ::close(gateFd);
    }
    return;
  }

  // Copies that start together take the gate one after the other, so the test below and the change
  // to a shared hold happen for one copy at a time.
  State decided = State::Unguarded;
  if (FlockRetrying(gateFd, LOCK_EX) != 0) {
    error_ = Describe("gate lock", errno);
  } else {
    if (FlockRetrying(lockFd, LOCK_EX | LOCK_NB) == 0) {
      decided = State::First;
    } else if (errno == EWOULDBLOCK) {
      decided = State::Refused;
    } else {
      error_ = Describe("lock test", errno);
    }
    // First or refused, this copy now holds the marker as long as it runs. Nobody else holds it
    // exclusively (that happens only inside the gate), so this does not wait.
    if (decided != State::Unguarded && FlockRetrying(lockFd, LOCK_SH) != 0) {
      error_ = Describe("shared hold", errno);
      decided = State::Unguarded;
    }
  }
  ::close(gateFd);  // releases the gate

  if (decided == State::Unguarded) {
    ::close(lockFd);
    return;
  }
  state_ = decided;
  lockFd_ = lockFd;
  folderPath_ = folder.path;
}

SingleInstanceGuard::~SingleInstanceGuard() {
  if (lockFd_ >= 0) {
    ::close(lockFd_);
  }
}

}  // namespace kavelt
