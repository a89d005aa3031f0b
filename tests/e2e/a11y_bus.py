"""The accessibility stack of a desktop session, for end-to-end tests: a private session D-Bus
and the AT-SPI bus launcher of at-spi2-core, inside an X11Session. Every process is started
through the session, so it is ended when the session closes (the bus launcher's own bus and the
AT-SPI registry run in the launcher's process group and end with it)."""

import json
import os
import subprocess
import sys

from x11session import TestFailure, check, wait_until

BUS_LAUNCHER = "/usr/libexec/at-spi-bus-launcher"
PROBE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "a11y_probe.py")
# pyatspi is a Debian package of the system's Python.
PROBE_PYTHON = "/usr/bin/python3" if os.path.exists("/usr/bin/python3") else sys.executable


def start_accessibility_bus(session):
    """Starts the session bus and the AT-SPI bus; afterwards session.env names the session bus, so
    that programs started through the session (and the probe) find the accessibility bus."""
    check(os.path.exists(BUS_LAUNCHER), BUS_LAUNCHER + " is missing (package at-spi2-core)")
    read_end, write_end = os.pipe()
    session._spawn(["dbus-daemon", "--session", "--nofork", "--nopidfile",
                    "--print-address=%d" % write_end],
                   env=session.env, pass_fds=(write_end,), stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL)
    os.close(write_end)
    address = b""
    with os.fdopen(read_end, "rb") as pipe:
        address = pipe.readline().strip()
    check(address, "the session bus gave no address")
    session.env["DBUS_SESSION_BUS_ADDRESS"] = address.decode()

    session._spawn([BUS_LAUNCHER, "--launch-immediately", "--a11y=1", "--screen-reader=1"],
                   env=session.env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    # Asked without starting anything: a name query does not activate the service.
    wait_until(lambda: "true" in session.run(
        ["dbus-send", "--session", "--print-reply", "--dest=org.freedesktop.DBus",
         "/org/freedesktop/DBus", "org.freedesktop.DBus.NameHasOwner", "string:org.a11y.Bus"],
        check_rc=False), 20, "the AT-SPI bus launcher to own org.a11y.Bus")


def read_application(session, pid):
    """What a screen reader reads of the program with this process id (see a11y_probe.py), or None
    while it is not on the accessibility bus."""
    result = subprocess.run([PROBE_PYTHON, PROBE, str(pid)], env=session.env,
                            capture_output=True, timeout=60)
    if result.returncode != 0:
        raise TestFailure("the AT-SPI probe failed: " + result.stderr.decode(errors="replace"))
    data = json.loads(result.stdout)
    return data if data.get("found") else None
