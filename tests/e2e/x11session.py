"""A private X session for end-to-end tests of Kavelt: its own Xvfb display, the openbox window
manager and its own XDG_RUNTIME_DIR. Everything started here is ended when the session closes, and
also when the test process itself dies (every child gets PR_SET_PDEATHSIG)."""

import ctypes
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time

_PR_SET_PDEATHSIG = 1
_libc = ctypes.CDLL(None, use_errno=True)


def die_with_parent():
    # Runs in the child between fork and exec: the kernel sends SIGKILL when the test process ends.
    _libc.prctl(_PR_SET_PDEATHSIG, signal.SIGKILL, 0, 0, 0)


class TestFailure(Exception):
    pass


def run_test(test, *args):
    """Runs one end-to-end test and returns the exit status for ctest: 0 when it passed, 1 when it
    failed. Ending the test by a signal still closes its sessions (every child dies with this
    process)."""
    for sig in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP):
        signal.signal(sig, lambda *_: sys.exit(1))
    try:
        test(*args)
    except TestFailure as failure:
        print("FAILED: %s" % failure)
        return 1
    print("passed")
    return 0


def run_case(cases, argv):
    """The command line of a script of cases: CASE PATH-TO-KAVELT."""
    if len(argv) != 3 or argv[1] not in cases:
        print("usage: %s {%s} PATH-TO-KAVELT" % (argv[0], ",".join(sorted(cases))))
        return 2
    return run_test(cases[argv[1]], os.path.abspath(argv[2]))


def check(condition, message):
    if not condition:
        raise TestFailure(message)


def xwininfo_geometry(out):
    """(x, y, width, height) of a window on the screen, from what `xwininfo -id` printed."""
    field = lambda label: int(re.search(label + r":\s+(-?\d+)", out).group(1))
    return (field("Absolute upper-left X"), field("Absolute upper-left Y"), field("Width"),
            field("Height"))


def wait_until(probe, timeout, what, interval=0.1):
    """Calls probe until it returns a true value, which is returned; fails after timeout seconds."""
    deadline = time.monotonic() + timeout
    while True:
        value = probe()
        if value:
            return value
        if time.monotonic() > deadline:
            raise TestFailure("timed out waiting for " + what)
        time.sleep(interval)


class Session:
    """The lifetime of a private desktop session for one test: every process it starts runs in a
    process group of its own and is killed when the session closes, and its temporary folder is
    removed. A subclass starts the session's servers in _start(); on a failure, the logs in that
    folder are printed."""

    def __init__(self, kavelt, width, height):
        self.kavelt = kavelt
        self.width = width
        self.height = height
        self.children = []  # every process started, ended on close
        self.tmp = None
        self.env = None

    def __enter__(self):
        try:
            self._start()
        except BaseException:
            self.close()
            raise
        return self

    def __exit__(self, exc_type, *exc):
        if exc_type is not None and self.tmp:
            self.print_logs()
        self.close()
        return False

    def _start(self):
        raise NotImplementedError

    def close(self):
        for proc in reversed(self.children):
            if proc.poll() is None:
                try:
                    os.killpg(proc.pid, signal.SIGKILL)
                except ProcessLookupError:
                    pass
            try:
                proc.wait(timeout=10)
            except subprocess.TimeoutExpired:
                pass
        self.children = []
        if self.tmp:
            shutil.rmtree(self.tmp, ignore_errors=True)
            self.tmp = None

    def _spawn(self, argv, **kwargs):
        proc = subprocess.Popen(argv, preexec_fn=die_with_parent, start_new_session=True, **kwargs)
        self.children.append(proc)
        return proc

    def print_logs(self):
        for name in sorted(os.listdir(self.tmp)):
            if name.endswith(".log"):
                with open(os.path.join(self.tmp, name), "rb") as f:
                    text = f.read().decode(errors="replace").strip()
                if text:
                    print("--- %s\n%s" % (name, text))


class X11Session(Session):
    """Xvfb with openbox."""

    def __init__(self, kavelt, width=1280, height=1024):
        super().__init__(kavelt, width, height)

    def _start(self):
        self.tmp = tempfile.mkdtemp(prefix="kavelt-e2e-")
        runtime = os.path.join(self.tmp, "runtime")
        os.mkdir(runtime, 0o700)
        read_end, write_end = os.pipe()
        xvfb = self._spawn(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0",
             "%dx%dx24" % (self.width, self.height), "-nolisten", "tcp", "-noreset"],
            env=os.environ.copy(), pass_fds=(write_end,), stdout=subprocess.DEVNULL,
            stderr=subprocess.DEVNULL)
        os.close(write_end)
        number = b""
        deadline = time.monotonic() + 20
        while not number.endswith(b"\n"):
            check(time.monotonic() < deadline and xvfb.poll() is None, "Xvfb did not start")
            chunk = os.read(read_end, 16)
            if not chunk:
                break
            number += chunk
        os.close(read_end)
        check(number.strip().isdigit(), "Xvfb gave no display number")
        env = {k: v for k, v in os.environ.items()
               if not k.startswith("QT_") and k not in ("WAYLAND_DISPLAY", "XAUTHORITY")}
        env.update(DISPLAY=":" + number.decode().strip(), XDG_RUNTIME_DIR=runtime,
                   QT_QPA_PLATFORM="xcb", HOME=self.tmp, LANG="C.UTF-8")
        self.env = env
        self.runtime = runtime
        self._spawn(["openbox", "--sm-disable"], env=env, stdout=subprocess.DEVNULL,
                    stderr=subprocess.DEVNULL)
        wait_until(lambda: "window id" in self.run(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"],
                                                   check_rc=False),
                   20, "openbox to manage the screen")

    # --- tools ----------------------------------------------------------------------------------

    def run(self, argv, check_rc=True, binary=False):
        result = subprocess.run(argv, env=self.env, capture_output=True, timeout=30)
        if check_rc and result.returncode != 0:
            raise TestFailure("%s failed: %s" % (argv[0], result.stderr.decode(errors="replace")))
        return result.stdout if binary else result.stdout.decode(errors="replace")

    def spawn(self, argv, **kwargs):
        """Starts a helper program in the session; it is ended when the session closes."""
        return self._spawn(argv, env=self.env, **kwargs)

    def start_kavelt(self, **env):
        """Starts a copy of Kavelt, with env added to its environment; its output goes to a log file
        that is printed when the session closes on a failure."""
        log = open(os.path.join(self.tmp, "kavelt-%d.log" % len(self.children)), "wb")
        with log:
            return self._spawn([self.kavelt], env=dict(self.env, **env), stdout=log,
                               stderr=subprocess.STDOUT)

    def xdotool(self, *args):
        return self.run(["xdotool"] + [str(a) for a in args])

    def search(self, name, pid=None):
        """Visible windows whose title matches the regular expression name."""
        argv = ["xdotool", "search", "--onlyvisible"]
        if pid is not None:
            argv += ["--all", "--pid", str(pid)]
        argv += ["--name", name]
        # A window destroyed while xdotool walks the tree makes it stop with an X error and no
        # result; such a search is repeated.
        for _ in range(10):
            result = subprocess.run(argv, env=self.env, capture_output=True, timeout=30)
            if not result.stderr.strip():
                break
            time.sleep(0.05)
        else:
            raise TestFailure("xdotool search keeps failing: " + result.stderr.decode(errors="replace"))
        return [int(w) for w in result.stdout.split()]

    def wait_window(self, name, pid=None, timeout=20):
        return wait_until(lambda: self.search(name, pid), timeout, "a window named " + name)[0]

    def is_viewable(self, window):
        out = self.run(["xwininfo", "-id", str(window)], check_rc=False)
        return "IsViewable" in out

    def stacking_order(self):
        """Client windows from bottom to top, as the window manager stacks them."""
        out = self.run(["xprop", "-root", "_NET_CLIENT_LIST_STACKING"])
        return [int(w, 16) for w in re.findall(r"0x[0-9a-fA-F]+", out)]

    def title(self, window):
        out = self.run(["xprop", "-id", str(window), "_NET_WM_NAME"], check_rc=False)
        m = re.search(r'= "(.*)"', out)
        return m.group(1) if m else None

    def client_geometry(self, window):
        """(x, y, width, height) of the window's client area on the screen."""
        return xwininfo_geometry(self.run(["xwininfo", "-id", str(window)]))

    def frame_extents(self, window):
        """(left, right, top, bottom) of the window manager's frame."""
        out = self.run(["xprop", "-id", str(window), "_NET_FRAME_EXTENTS"])
        m = re.search(r"=\s*(\d+),\s*(\d+),\s*(\d+),\s*(\d+)", out)
        check(m is not None, "no frame extents on window %d" % window)
        return tuple(int(v) for v in m.groups())

    def outer_geometry(self, window):
        """(x, y, width, height) of the window with its frame."""
        x, y, w, h = self.client_geometry(window)
        left, right, top, bottom = self.frame_extents(window)
        return (x - left, y - top, w + left + right, h + top + bottom)

    def screenshot(self):
        """The whole screen as (width, height, bytes of RGB)."""
        data = self.run(["import", "-window", "root", "-depth", "8", "ppm:-"], binary=True)
        m = re.match(rb"P6\s+(\d+)\s+(\d+)\s+(\d+)\s", data)
        check(m is not None, "screenshot is not a PPM")
        width, height = int(m.group(1)), int(m.group(2))
        return width, height, data[m.end():]
