"""End-to-end tests of Kavelt on a Wayland desktop: a headless weston compositor with Xwayland, in a
private XDG_RUNTIME_DIR. Kavelt runs on the X display where there is one, so that the window
commands work, and on Wayland, with a notice on standard error, where there is none or the user
asks for it."""

import os
import re
import subprocess
import sys
import tempfile
import time

from x11session import Session, TestFailure, check, run_case, wait_until, xwininfo_geometry

NOTICE = "does not let a program place, move or raise its window"


class WaylandSession(Session):
    """weston's headless compositor with Xwayland."""

    def __init__(self, kavelt, width=1920, height=1080):
        super().__init__(kavelt, width, height)

    def _start(self):
        # Xwayland puts its socket where every X server does; Xvfb makes the folder, weston does not.
        os.makedirs("/tmp/.X11-unix", exist_ok=True)
        self.tmp = tempfile.mkdtemp(prefix="kavelt-wayland-")
        self.runtime = os.path.join(self.tmp, "runtime")
        os.mkdir(self.runtime, 0o700)
        self.socket = "kavelt-wayland-%d" % os.getpid()
        base = {k: v for k, v in os.environ.items()
                if not k.startswith("QT_") and k not in ("DISPLAY", "WAYLAND_DISPLAY", "XAUTHORITY")}
        base.update(XDG_RUNTIME_DIR=self.runtime, HOME=self.tmp, LANG="C.UTF-8")
        self.weston_log = os.path.join(self.tmp, "weston.log")
        with open(self.weston_log, "wb") as log:
            self._spawn(["weston", "--backend=headless-backend.so", "--xwayland",
                         "--socket=" + self.socket, "--width=%d" % self.width,
                         "--height=%d" % self.height, "--idle-time=0"],
                        env=base, stdout=log, stderr=subprocess.STDOUT)

        def x_display():
            with open(self.weston_log, errors="replace") as f:
                m = re.search(r"xserver listening on display (:\d+)", f.read())
            return m.group(1) if m else None

        self.display = wait_until(x_display, 20, "weston's Xwayland display")
        # The environment of a Wayland desktop with Xwayland, as a session would hand it on.
        self.env = dict(base, WAYLAND_DISPLAY=self.socket, DISPLAY=self.display)

    def start_kavelt(self, unset=(), **env):
        """Starts Kavelt with env added to the session's environment and the names in unset removed;
        returns the process and the path of its log (standard output and error)."""
        child_env = dict(self.env, **env)
        for name in unset:
            child_env.pop(name, None)
        path = os.path.join(self.tmp, "kavelt-%d.log" % len(self.children))
        with open(path, "wb") as log:
            proc = self._spawn([self.kavelt], env=child_env, stdout=log, stderr=subprocess.STDOUT)
        return proc, path

    def x(self, argv):
        """Runs an X client on the Xwayland display; returns its output."""
        result = subprocess.run(argv, env=self.env, capture_output=True, timeout=30)
        return result.stdout.decode(errors="replace")

    def kavelt_x_windows(self):
        return [int(w) for w in self.x(["xdotool", "search", "--class", "Kavelt"]).split()]

    def geometry(self, window):
        return xwininfo_geometry(self.x(["xwininfo", "-id", str(window)]))

    def frame(self, window):
        """The window manager's frame around a client window: its parent below the root."""
        out = self.x(["xwininfo", "-id", str(window), "-tree"])
        m = re.search(r"Parent window id: (0x[0-9a-fA-F]+)", out)
        check(m is not None, "no parent of window %d" % window)
        return int(m.group(1), 16)


def read(path):
    with open(path, "rb") as f:
        return f.read().decode(errors="replace")


def case_xwayland_by_default(kavelt):
    """No platform chosen and an X display at hand: Kavelt is an X window, at the origin, with the
    start size of a 1080-pixel-high screen, and says nothing about unavailable commands."""
    with WaylandSession(kavelt) as s:
        proc, log = s.start_kavelt()
        window = wait_until(s.kavelt_x_windows, 20, "Kavelt's X window")[0]
        want = (910, 780)

        # weston's window manager publishes no _NET_FRAME_EXTENTS, so Qt learns the frame only by
        # walking the window tree, and now and then walks it before weston has framed the window.
        # The start size then lands on the client area instead of the frame.
        def placed():
            frame = s.geometry(s.frame(window))
            client = s.geometry(window)
            return frame[:2] == (0, 0) and want in (frame[2:], client[2:])
        try:
            wait_until(placed, 10, "the start place and size")
        except TestFailure:
            raise TestFailure("frame %r, client %r, expected the frame at (0, 0) and %r"
                              % (s.geometry(s.frame(window)), s.geometry(window), want))
        check(proc.poll() is None, "Kavelt ended")
        check(NOTICE not in read(log), "the Wayland notice was printed on X11")


def wait_for_notice(proc, log):
    def printed():
        check(proc.poll() is None, "Kavelt ended: " + read(log))
        return NOTICE in read(log)
    wait_until(printed, 20, "the notice on standard error")


def case_wayland_without_x(kavelt):
    """No X display at all: Kavelt runs on Wayland and names, in one line on standard error, the
    commands that the session does not allow."""
    with WaylandSession(kavelt) as s:
        proc, log = s.start_kavelt(unset=("DISPLAY",))
        wait_for_notice(proc, log)
        lines = [l for l in read(log).splitlines() if NOTICE in l]
        check(len(lines) == 1, "notice lines: %r" % lines)
        for command in ("start place", "up buttons", "on top", "running copy forward"):
            check(command in lines[0], "the notice does not name %r: %r" % (command, lines[0]))
        time.sleep(2)
        check(proc.poll() is None, "Kavelt ended")
        check(s.kavelt_x_windows() == [], "an X window appeared")


def case_wayland_when_chosen(kavelt):
    """The user's choice wins: with QT_QPA_PLATFORM=wayland Kavelt is a Wayland window although an
    X display is at hand."""
    with WaylandSession(kavelt) as s:
        proc, log = s.start_kavelt(QT_QPA_PLATFORM="wayland")
        wait_for_notice(proc, log)
        time.sleep(2)
        check(proc.poll() is None, "Kavelt ended")
        check(s.kavelt_x_windows() == [], "an X window appeared")


CASES = {name[len("case_"):]: fn for name, fn in globals().items() if name.startswith("case_")}


if __name__ == "__main__":
    sys.exit(run_case(CASES, sys.argv))
