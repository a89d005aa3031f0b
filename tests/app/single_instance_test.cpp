// Tests of the single-instance guard: where its lock lives, and how copies decide which one runs.
// Other processes holding the guard are copies of this test binary started with --hold (see main
// below).
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/kavelt_application.h"
#include "app/single_instance.h"
#include "app/startup.h"

namespace kavelt {
namespace {

using State = SingleInstanceGuard::State;

const char* Name(State s) {
  switch (s) {
    case State::First:
      return "first";
    case State::Refused:
      return "refused";
    case State::Unguarded:
      return "unguarded";
  }
  return "?";
}

}  // namespace

// Lets failed expectations show a state by its name.
void PrintTo(SingleInstanceGuard::State s, std::ostream* os) {
  *os << Name(s);
}

namespace {

struct TempFolder {
  QTemporaryDir dir;
  std::string path(const std::string& sub = "") const {
    return dir.path().toStdString() + (sub.empty() ? "" : "/" + sub);
  }
};

// A copy of this binary that takes the guard in `folder` and holds it until killed. It prints its
// decision as one line; with waitForGo it first waits for a line on its standard input, so that
// many copies can be let go at once.
class Holder {
 public:
  Holder(const std::string& folder, bool waitForGo = false) {
    QStringList args{QStringLiteral("--hold"), QString::fromStdString(folder)};
    if (waitForGo) {
      args << QStringLiteral("--wait");
    }
    // What the guard writes to standard error comes before the decision, in one stream.
    process_.setProcessChannelMode(QProcess::MergedChannels);
    process_.start(QCoreApplication::applicationFilePath(), args);
  }
  ~Holder() { kill9(); }
  void go() { process_.write("go\n"); }
  // The decision the copy printed; the lines before it are kept in notices().
  std::string decision() {
    for (;;) {
      if (!process_.canReadLine() && !process_.waitForReadyRead(10000)) {
        return "no answer";
      }
      const std::string line = process_.readLine().trimmed().toStdString();
      if (line == "first" || line == "refused" || line == "unguarded") {
        return line;
      }
      notices_ += line + "\n";
    }
  }
  const std::string& notices() const { return notices_; }
  // Whether the copy printed its decision within ms milliseconds.
  bool answersWithin(int ms) { return process_.canReadLine() || process_.waitForReadyRead(ms); }
  void kill9() {
    if (process_.state() != QProcess::NotRunning) {
      ::kill(static_cast<pid_t>(process_.processId()), SIGKILL);
      process_.waitForFinished(10000);
    }
  }
  bool killedBySignal() const { return process_.exitStatus() == QProcess::CrashExit; }

 private:
  QProcess process_;
  std::string notices_;
};

// --- where the lock lives ------------------------------------------------------------------------

class EnvVar {
 public:
  explicit EnvVar(const char* name) : name_(name) {
    if (const char* v = std::getenv(name)) {
      saved_ = v;
    }
  }
  ~EnvVar() {
    if (saved_) {
      ::setenv(name_, saved_->c_str(), 1);
    } else {
      ::unsetenv(name_);
    }
  }

 private:
  const char* name_;
  std::optional<std::string> saved_;
};

// Sets or (with nullptr) unsets an environment variable.
void SetEnv(const char* name, const char* value) {
  if (value != nullptr) {
    ::setenv(name, value, 1);
  } else {
    ::unsetenv(name);
  }
}

// The environment of the lock folder's choice, restored afterwards: a home folder of its own in a
// private scratch folder, no cache setting.
struct LockEnvironment {
  EnvVar keepRuntime{"XDG_RUNTIME_DIR"};
  EnvVar keepHome{"HOME"};
  EnvVar keepCache{"XDG_CACHE_HOME"};
  TempFolder tmp;
  std::string home = tmp.path("home");
  std::string fallback = home + "/.cache/kavelt";

  LockEnvironment() {
    ::mkdir(home.c_str(), 0700);
    SetEnv("HOME", home.c_str());
    SetEnv("XDG_CACHE_HOME", nullptr);
  }
};

TEST(LockFolderTest, RuntimeFolderOnlyWhenPrivateOtherwiseFallbackWithReason) {
  LockEnvironment env;
  const auto folderWithMode = [&](const std::string& name, mode_t mode) {
    const std::string path = env.tmp.path(name);
    ::mkdir(path.c_str(), 0700);
    ::chmod(path.c_str(), mode);
    return path;
  };
  const std::string privateRun = folderWithMode("run-private", 0700);
  const std::string openRun = folderWithMode("run-open", 0777);
  const std::string stickyRun = folderWithMode("run-sticky", 01777);
  const std::string groupRun = folderWithMode("run-group", 0750);
  const std::string fileRun = env.tmp.path("run-file");
  std::ofstream(fileRun) << "x";
  const std::string missingRun = env.tmp.path("run-missing");

  struct Case {
    const char* value;  // nullptr: unset
    std::string path;
    bool createPrivate;
    std::string notice;  // empty: none
  } cases[] = {
      {privateRun.c_str(), privateRun, false, ""},
      {nullptr, env.fallback, true, "XDG_RUNTIME_DIR is not set"},
      {"", env.fallback, true, "XDG_RUNTIME_DIR is not set"},
      {"relative/dir", env.fallback, true, "XDG_RUNTIME_DIR is not an absolute path"},
      {openRun.c_str(), env.fallback, true,
       "XDG_RUNTIME_DIR " + openRun + " is open to group or others (mode 0777)"},
      {stickyRun.c_str(), env.fallback, true,
       "XDG_RUNTIME_DIR " + stickyRun + " is open to group or others (mode 1777)"},
      {groupRun.c_str(), env.fallback, true,
       "XDG_RUNTIME_DIR " + groupRun + " is open to group or others (mode 0750)"},
      {fileRun.c_str(), env.fallback, true,
       "XDG_RUNTIME_DIR " + fileRun + ": " + std::strerror(ENOTDIR)},
      // Named but missing: kept, so that the guard says it cannot be set up.
      {missingRun.c_str(), missingRun, false, ""},
  };
  for (const Case& c : cases) {
    SetEnv("XDG_RUNTIME_DIR", c.value);
    const LockFolder folder = DefaultLockFolder();
    const char* shown = c.value ? c.value : "(unset)";
    EXPECT_EQ(folder.path, c.path) << shown;
    EXPECT_EQ(folder.createPrivate, c.createPrivate) << shown;
    EXPECT_EQ(folder.notice, c.notice) << shown;
  }
}

TEST(LockFolderTest, FallbackLiesInTheCacheFolder) {
  LockEnvironment env;
  EXPECT_EQ(FallbackLockFolderPath(), env.fallback);
  SetEnv("XDG_CACHE_HOME", "relative/cache");
  EXPECT_EQ(FallbackLockFolderPath(), env.fallback);
  const std::string cache = env.tmp.path("cache");
  SetEnv("XDG_CACHE_HOME", cache.c_str());
  EXPECT_EQ(FallbackLockFolderPath(), cache + "/kavelt");
}

// The fallback's own folder and its parent are made as needed, private; the guard there works and
// says where it is.
TEST(LockFolderTest, FallbackIsCreatedPrivateGuardsAndSaysWhy) {
  LockEnvironment env;
  SetEnv("XDG_RUNTIME_DIR", nullptr);
  const SingleInstanceGuard first(DefaultLockFolder());
  const SingleInstanceGuard second(DefaultLockFolder());
  EXPECT_EQ(first.state(), State::First);
  EXPECT_EQ(second.state(), State::Refused);
  EXPECT_EQ(first.folderPath(), env.fallback);
  EXPECT_EQ(first.notice(),
            "Kavelt: XDG_RUNTIME_DIR is not set; the one-copy lock is in " + env.fallback);
  for (const std::string& path : {env.home + "/.cache", env.fallback}) {
    struct stat st {};
    ASSERT_EQ(::lstat(path.c_str(), &st), 0) << path;
    EXPECT_TRUE(S_ISDIR(st.st_mode)) << path;
    EXPECT_EQ(st.st_mode & 07777, 0700u) << path;
  }
}

TEST(PrivateFolderTest, CreatesMissingFolderPrivateAndTightensOwnLooseFolder) {
  TempFolder tmp;
  const std::string fresh = tmp.path("fresh");
  const int fd = OpenPrivateFolder(fresh);
  ASSERT_GE(fd, 0);
  ::close(fd);
  struct stat st {};
  ASSERT_EQ(::lstat(fresh.c_str(), &st), 0);
  EXPECT_TRUE(S_ISDIR(st.st_mode));
  EXPECT_EQ(st.st_mode & 07777, 0700u);
  EXPECT_EQ(st.st_uid, ::geteuid());

  const std::string loose = tmp.path("loose");
  ASSERT_EQ(::mkdir(loose.c_str(), 0700), 0);
  ASSERT_EQ(::chmod(loose.c_str(), 0777), 0);
  const int fd2 = OpenPrivateFolder(loose);
  ASSERT_GE(fd2, 0);
  ::close(fd2);
  ASSERT_EQ(::lstat(loose.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0700u);
}

TEST(PrivateFolderTest, RefusesSymbolicLinkFileAndForeignFolder) {
  TempFolder tmp;
  const std::string target = tmp.path("target");
  ASSERT_EQ(::mkdir(target.c_str(), 0700), 0);
  const std::string link = tmp.path("link");
  ASSERT_EQ(::symlink(target.c_str(), link.c_str()), 0);
  const std::string danglingLink = tmp.path("dangling");
  ASSERT_EQ(::symlink(tmp.path("nowhere").c_str(), danglingLink.c_str()), 0);
  const std::string file = tmp.path("file");
  std::ofstream(file) << "x";

  for (const auto& [path, why] :
       {std::pair{link, ELOOP}, std::pair{danglingLink, ELOOP}, std::pair{file, ENOTDIR}}) {
    errno = 0;
    EXPECT_EQ(OpenPrivateFolder(path), -1) << path;
    EXPECT_EQ(errno, why) << path;
    // The guard on such a folder runs unguarded, says why, and writes nothing through the link.
    const SingleInstanceGuard guard(LockFolder{path, true});
    EXPECT_EQ(guard.state(), State::Unguarded) << path;
    EXPECT_NE(guard.error().find(std::strerror(why)), std::string::npos) << guard.error();
  }
  struct stat st {};
  EXPECT_NE(::lstat((target + "/Zorvo.lock").c_str(), &st), 0);
  EXPECT_NE(::lstat(tmp.path("nowhere").c_str(), &st), 0) << "a dangling link was followed";
}

TEST(PrivateFolderTest, RefusesFolderOwnedByAnotherUser) {
  if (::geteuid() != 0) {
    GTEST_SKIP() << "needs root to give a folder to another user";
  }
  TempFolder tmp;
  const std::string foreign = tmp.path("foreign");
  ASSERT_EQ(::mkdir(foreign.c_str(), 0700), 0);
  ASSERT_EQ(::chown(foreign.c_str(), 12345, 12345), 0);
  EXPECT_EQ(OpenPrivateFolder(foreign), -1);
  EXPECT_EQ(errno, EPERM);
  const SingleInstanceGuard guard(LockFolder{foreign, true});
  EXPECT_EQ(guard.state(), State::Unguarded);
  struct stat st {};
  EXPECT_NE(::lstat((foreign + "/Zorvo.lock").c_str(), &st), 0);
}

// Another user who may rename entries of the parent folder could swap the private folder for one
// of their own; a sticky parent such as /tmp prevents that.
TEST(PrivateFolderTest, RefusesParentThatOthersCanChange) {
  TempFolder tmp;
  const struct {
    const char* name;
    mode_t mode;
    bool accepted;
  } parents[] = {{"open", 0777, false},
                 {"group", 0770, false},
                 {"sticky", 01777, true},
                 {"readable", 0755, true}};
  for (const auto& p : parents) {
    const std::string parent = tmp.path(p.name);
    ASSERT_EQ(::mkdir(parent.c_str(), 0700), 0);
    ASSERT_EQ(::chmod(parent.c_str(), p.mode), 0);
    std::string problem;
    errno = 0;
    const int fd = OpenPrivateFolder(parent + "/kavelt", &problem);
    EXPECT_EQ(fd >= 0, p.accepted) << p.name << ": " << problem;
    if (fd >= 0) {
      ::close(fd);
    } else {
      EXPECT_EQ(errno, EPERM) << p.name;
      EXPECT_EQ(problem, parent + " can be changed by others (mode 0" +
                             (p.mode == 0777 ? "777" : "770") + ")");
    }
  }
}

// A lock folder or lock file that cannot be used leaves the copy unguarded (it runs as a first
// copy would), however many copies try.
TEST(GuardTest, UnusableLockFolderRunsUnguarded) {
  TempFolder tmp;
  std::ofstream(tmp.path("file")) << "x";
  const std::string dirAsLock = tmp.path("dir-as-lock");
  ASSERT_EQ(::mkdir(dirAsLock.c_str(), 0700), 0);
  ASSERT_EQ(::mkdir((dirAsLock + "/Zorvo.lock").c_str(), 0700), 0);
  const std::string linkAsGate = tmp.path("link-as-gate");
  ASSERT_EQ(::mkdir(linkAsGate.c_str(), 0700), 0);
  ASSERT_EQ(::symlink(tmp.path("file").c_str(), (linkAsGate + "/Zorvo.gate").c_str()), 0);

  for (const std::string& path :
       {tmp.path("file/runtime"), tmp.path("missing"), dirAsLock, linkAsGate}) {
    const SingleInstanceGuard one(LockFolder{path, false});
    const SingleInstanceGuard two(LockFolder{path, false});
    EXPECT_EQ(one.state(), State::Unguarded) << path;
    EXPECT_EQ(two.state(), State::Unguarded) << path;
    EXPECT_FALSE(one.error().empty()) << path;
    EXPECT_EQ(one.notice(), "Kavelt: running without the one-copy guard: " + one.error()) << path;
    EXPECT_TRUE(ForwardSocketPath(one).isEmpty());
  }
}

// --- the marker's lifetime
// -------------------------------------------------------------------------

TEST(GuardTest, FirstRefusedAndRefusedCopyKeepsRefusing) {
  TempFolder tmp;
  const LockFolder folder{tmp.path(), false};

  auto first = std::make_unique<SingleInstanceGuard>(folder);
  EXPECT_EQ(first->state(), State::First);
  auto refused = std::make_unique<SingleInstanceGuard>(folder);
  EXPECT_EQ(refused->state(), State::Refused);

  // The first copy ends while the refused one's box is still open: the next copy is refused too.
  first.reset();
  auto late = std::make_unique<SingleInstanceGuard>(folder);
  EXPECT_EQ(late->state(), State::Refused);

  // Once every copy has ended, the next start is a first copy again, and so is the one after it.
  refused.reset();
  late.reset();
  auto next = std::make_unique<SingleInstanceGuard>(folder);
  EXPECT_EQ(next->state(), State::First);
  next.reset();
  EXPECT_EQ(SingleInstanceGuard(folder).state(), State::First);
}

TEST(GuardTest, SeparateFoldersDoNotRefuseEachOther) {
  // Each user has a folder of their own, so another user's copy never refuses ours.
  TempFolder mine;
  TempFolder theirs;
  const SingleInstanceGuard theirCopy(LockFolder{theirs.path(), false});
  const SingleInstanceGuard myCopy(LockFolder{mine.path(), false});
  EXPECT_EQ(theirCopy.state(), State::First);
  EXPECT_EQ(myCopy.state(), State::First);
}

TEST(GuardTest, FallbackFolderIsCreatedAndGuards) {
  TempFolder tmp;
  const LockFolder folder{tmp.path("kavelt-fallback"), true};
  const SingleInstanceGuard first(folder);
  const SingleInstanceGuard second(folder);
  EXPECT_EQ(first.state(), State::First);
  EXPECT_EQ(second.state(), State::Refused);
}

TEST(GuardTest, MarkerIsGoneAfterKill9OfTheHolder) {
  TempFolder tmp;
  const LockFolder folder{tmp.path(), false};

  Holder holder(folder.path);
  ASSERT_EQ(holder.decision(), "first");
  EXPECT_EQ(SingleInstanceGuard(folder).state(), State::Refused);
  holder.kill9();
  ASSERT_TRUE(holder.killedBySignal());
  EXPECT_EQ(SingleInstanceGuard(folder).state(), State::First);
}

TEST(GuardTest, KilledRefusedHolderReleasesToo) {
  TempFolder tmp;
  const LockFolder folder{tmp.path(), false};

  auto first = std::make_unique<SingleInstanceGuard>(folder);
  ASSERT_EQ(first->state(), State::First);
  Holder refused(folder.path);
  ASSERT_EQ(refused.decision(), "refused");
  first.reset();
  EXPECT_EQ(SingleInstanceGuard(folder).state(), State::Refused);
  refused.kill9();
  EXPECT_EQ(SingleInstanceGuard(folder).state(), State::First);
}

TEST(GuardTest, CopiesDecideOneAtATimeThroughTheGate) {
  TempFolder tmp;
  // Someone is deciding: the gate is taken.
  const int gate = ::open(tmp.path("Zorvo.gate").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  ASSERT_GE(gate, 0);
  ASSERT_EQ(::flock(gate, LOCK_EX), 0);

  Holder waiting(tmp.path());
  EXPECT_FALSE(waiting.answersWithin(300)) << "a copy decided while the gate was taken";
  ::close(gate);
  EXPECT_EQ(waiting.decision(), "first");
}

// A copy that stopped in the middle of its start keeps the gate taken. Later copies wait for it a
// bounded time only, then decide on the marker alone and say so.
TEST(GuardTest, TakenGateDelaysButNeverBlocksAStart) {
  const struct {
    const char* held;   // what the stopped copy holds besides the gate
    int lockOperation;  // 0: nothing
    std::string decision;
    std::string notice;
  } cases[] = {
      {"the gate only", 0, "first", "decided without it"},
      {"the gate while a copy runs", LOCK_SH, "refused", "decided without it"},
      {"the gate and the marker exclusively", LOCK_EX, "unguarded",
       "running without the one-copy guard: the gate and the lock in the lock folder stay taken"},
  };
  for (const auto& c : cases) {
    TempFolder tmp;
    const int gate = ::open(tmp.path("Zorvo.gate").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    const int lock = ::open(tmp.path("Zorvo.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(gate, 0);
    ASSERT_GE(lock, 0);
    ASSERT_EQ(::flock(gate, LOCK_EX), 0);
    if (c.lockOperation != 0) {
      ASSERT_EQ(::flock(lock, c.lockOperation), 0);
    }
    Holder copy(tmp.path());
    // The hang guard of decision() is far above the bound of the wait.
    EXPECT_EQ(copy.decision(), c.decision) << c.held;
    EXPECT_NE(copy.notices().find(c.notice), std::string::npos) << c.held << ": " << copy.notices();
    ::close(gate);
    ::close(lock);
  }
}

TEST(GuardTest, ExactlyOneFirstAmongManyStartedAtOnce) {
  TempFolder tmp;
  for (int round = 0; round < 3; ++round) {
    const std::string folder = tmp.path("round" + std::to_string(round));
    ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
    std::vector<std::unique_ptr<Holder>> copies;
    for (int i = 0; i < 20; ++i) {
      copies.push_back(std::make_unique<Holder>(folder, true));
    }
    for (auto& c : copies) {
      c->go();
    }
    int firsts = 0;
    int refused = 0;
    for (auto& c : copies) {
      const std::string d = c->decision();
      firsts += d == "first";
      refused += d == "refused";
    }
    EXPECT_EQ(firsts, 1) << "round " << round;
    EXPECT_EQ(refused, 19) << "round " << round;
  }
}

// --- another user on the same machine
// ----------------------------------------------------------------

// Runs a helper mode of this binary (see main) as the unprivileged user "nobody", who stands for
// another local user. Needs root; the fixture below skips the tests otherwise.
class OtherUserProcess {
 public:
  OtherUserProcess(uid_t uid, gid_t gid, const QStringList& args) {
    process_.setChildProcessModifier([uid, gid] {
      if (::setgroups(0, nullptr) != 0 || ::setgid(gid) != 0 || ::setuid(uid) != 0) {
        ::_exit(97);
      }
    });
    process_.setProcessChannelMode(QProcess::MergedChannels);
    process_.start(QCoreApplication::applicationFilePath(), args);
  }
  ~OtherUserProcess() {
    if (process_.state() != QProcess::NotRunning) {
      ::kill(static_cast<pid_t>(process_.processId()), SIGKILL);
      process_.waitForFinished(10000);
    }
  }
  // The first line the helper printed ("done", "held", or what went wrong).
  std::string answer() {
    if (!process_.canReadLine() && !process_.waitForReadyRead(10000)) {
      return "no answer (exit code " + std::to_string(process_.exitCode()) + ")";
    }
    return process_.readLine().trimmed().toStdString();
  }

 private:
  QProcess process_;
};

class OtherUserTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (::geteuid() != 0) {
      GTEST_SKIP() << "needs root to act as a second local user (the user 'nobody')";
    }
    const passwd* nobody = ::getpwnam("nobody");
    if (nobody == nullptr || nobody->pw_uid == 0) {
      GTEST_SKIP() << "there is no unprivileged user 'nobody' to act as a second local user";
    }
    uid_ = nobody->pw_uid;
    gid_ = nobody->pw_gid;
    // The other user must reach the scratch folder and run this binary.
    ASSERT_EQ(::chmod(env_.tmp.path().c_str(), 0711), 0);
    ASSERT_EQ(::mkdir(shared_.c_str(), 0700), 0);
    ASSERT_EQ(::chmod(shared_.c_str(), 01777), 0);
    const std::string probe = run({QStringLiteral("--probe")})->answer();
    if (probe != "done") {
      GTEST_SKIP() << "the user 'nobody' cannot run this test binary here: " << probe;
    }
  }

  std::unique_ptr<OtherUserProcess> run(const QStringList& args) {
    return std::make_unique<OtherUserProcess>(uid_, gid_, args);
  }
  // Has the other user create an entry ("folder", "file" or "link" to `target`) at `path`.
  // Returns what the helper answered, "done" when it worked.
  std::string tryPlant(const std::string& kind, const std::string& path,
                       const std::string& target = "/") {
    return run({QStringLiteral("--plant"), QString::fromStdString(kind),
                QString::fromStdString(path), QString::fromStdString(target)})
        ->answer();
  }
  void plant(const std::string& kind, const std::string& path, const std::string& target = "/") {
    ASSERT_EQ(tryPlant(kind, path, target), "done") << kind << " " << path;
  }
  // Has the other user take `how` ("ex" or "sh") on the file at `path`, until the test ends.
  void hold(const std::string& path, const std::string& how) {
    holders_.push_back(run({QStringLiteral("--hold-file"), QString::fromStdString(path),
                            QString::fromStdString(how)}));
    ASSERT_EQ(holders_.back()->answer(), "held") << path;
  }

  LockEnvironment env_;
  // A folder where everybody may create entries, as in /tmp.
  std::string shared_ = env_.tmp.path("shared");
  uid_t uid_ = 0;
  gid_t gid_ = 0;
  std::vector<std::unique_ptr<OtherUserProcess>> holders_;
};

// A runtime folder that another user can write to, or that belongs to another user, is not used:
// whatever that user put there neither refuses nor blocks a start, and copies are still guarded
// in the fallback folder.
TEST_F(OtherUserTest, ForeignOrOpenRuntimeFolderIsNotUsed) {
  const std::string theirs = shared_ + "/theirs";
  plant("folder", theirs);
  const std::string open = env_.tmp.path("open");
  ASSERT_EQ(::mkdir(open.c_str(), 0700), 0);
  ASSERT_EQ(::chmod(open.c_str(), 0777), 0);

  struct Case {
    std::string runtime;
    std::vector<std::pair<std::string, std::string>> held;  // file, "ex" or "sh"
  } cases[] = {
      // They pre-create and hold the marker, as a running copy would.
      {shared_, {{"Zorvo.lock", "sh"}}},
      // They hold the gate and the marker, as a copy stopped in its decision would.
      {open, {{"Zorvo.gate", "ex"}, {"Zorvo.lock", "ex"}}},
      // Their own private folder, with their marker held.
      {theirs, {{"Zorvo.lock", "sh"}}},
  };
  for (const Case& c : cases) {
    for (const auto& [file, how] : c.held) {
      hold(c.runtime + "/" + file, how);
    }
    SetEnv("XDG_RUNTIME_DIR", c.runtime.c_str());
    const SingleInstanceGuard first(DefaultLockFolder());
    const SingleInstanceGuard second(DefaultLockFolder());
    EXPECT_EQ(first.state(), State::First) << c.runtime << ": " << first.notice();
    EXPECT_EQ(second.state(), State::Refused) << c.runtime;
    EXPECT_EQ(first.folderPath(), env_.fallback) << c.runtime;
    EXPECT_TRUE(ForwardSocketPath(first).startsWith(QString::fromStdString(env_.fallback)));
    EXPECT_NE(first.notice().find("XDG_RUNTIME_DIR " + c.runtime), std::string::npos)
        << first.notice();
    holders_.clear();
  }
}

// What another user creates first under /tmp, where a per-user folder used to be, switches nothing
// off: the fallback folder lies where only the user can create entries.
TEST_F(OtherUserTest, PlantedTmpEntryDoesNotSwitchTheGuardOff) {
  const std::string planted = "/tmp/kavelt-" + std::to_string(::geteuid());
  struct stat st {};
  if (::lstat(planted.c_str(), &st) == 0) {
    GTEST_SKIP() << planted << " exists already; it is not replaced by this test";
  }
  SetEnv("XDG_RUNTIME_DIR", nullptr);
  const std::string theirFolder = shared_ + "/their-folder";
  plant("folder", theirFolder);
  for (const std::string kind : {"folder", "file", "link"}) {
    const std::string planting = tryPlant(kind, planted, theirFolder);
    if (planting == kind + ": " + std::strerror(EEXIST)) {
      GTEST_SKIP() << planted << " was created meanwhile by someone else";
    }
    ASSERT_EQ(planting, "done") << kind;
    {
      const SingleInstanceGuard first(DefaultLockFolder());
      const SingleInstanceGuard second(DefaultLockFolder());
      EXPECT_EQ(first.state(), State::First) << kind << ": " << first.notice();
      EXPECT_EQ(second.state(), State::Refused) << kind;
    }
    EXPECT_EQ(kind == "folder" ? ::rmdir(planted.c_str()) : ::unlink(planted.c_str()), 0)
        << planted;
  }
}

}  // namespace
}  // namespace kavelt

namespace {

// Helper modes run as another user. Each prints one line: "done" or "held" on success, otherwise
// what failed.
int OtherUserHelper(int argc, char** argv) {
  const std::string mode = argv[1];
  if (mode == "--probe") {
    std::cout << "done" << std::endl;
    return 0;
  }
  if (mode == "--plant" && argc == 5) {
    const std::string kind = argv[2];
    const char* path = argv[3];
    int r = -1;
    if (kind == "folder") {
      r = ::mkdir(path, 0700);
      if (r == 0) {
        r = ::chmod(path, 0777);
      }
    } else if (kind == "file") {
      r = ::open(path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    } else if (kind == "link") {
      r = ::symlink(argv[4], path);
    }
    std::cout << (r >= 0 ? std::string("done") : kind + ": " + std::strerror(errno)) << std::endl;
    return r >= 0 ? 0 : 1;
  }
  if (mode == "--hold-file" && argc == 4) {
    const int fd = ::open(argv[2], O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    const int how = std::string(argv[3]) == "ex" ? LOCK_EX : LOCK_SH;
    if (fd < 0 || ::flock(fd, how | LOCK_NB) != 0) {
      std::cout << argv[2] << ": " << std::strerror(errno) << std::endl;
      return 1;
    }
    std::cout << "held" << std::endl;
    for (;;) {
      ::pause();
    }
  }
  std::cout << "unknown helper mode " << mode << std::endl;
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 2 && (std::string(argv[1]) == "--probe" || std::string(argv[1]) == "--plant" ||
                    std::string(argv[1]) == "--hold-file")) {
    return OtherUserHelper(argc, argv);
  }
  // A holder copy: take the guard, say what it decided and hold it until killed.
  if (argc >= 3 && std::string(argv[1]) == "--hold") {
    if (argc >= 4 && std::string(argv[3]) == "--wait") {
      std::string line;
      std::getline(std::cin, line);
    }
    const kavelt::SingleInstanceGuard guard(kavelt::LockFolder{argv[2], false});
    std::cout << kavelt::Name(guard.state()) << std::endl;
    for (;;) {
      ::pause();
    }
  }
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
  }
  kavelt::KaveltApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
