#!/usr/bin/env python3
"""End-to-end test of the installed Kavelt: installs the build into a temporary prefix, starts the
installed program (not the build folder's) in a private X session and checks that its window
belongs to the installed desktop entry: WM_CLASS carries the entry's StartupWMClass, and the
window's _NET_WM_ICON holds the same images as the installed theme icons.

Usage: installed_e2e.py PATH-TO-CMAKE BUILD-FOLDER
"""

import configparser
import glob
import os
import re
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from x11session import X11Session, check, run_test  # noqa: E402


def install(cmake, build, prefix):
    result = subprocess.run([cmake, "--install", build, "--prefix", prefix], capture_output=True,
                            timeout=120)
    check(result.returncode == 0,
          "cmake --install failed: " + result.stderr.decode(errors="replace"))


def desktop_entry(prefix):
    """(application id, the [Desktop Entry] group) of the one installed desktop entry."""
    entries = glob.glob(os.path.join(prefix, "share", "applications", "*.desktop"))
    check(len(entries) == 1, "expected one installed desktop entry, found %r" % entries)
    parser = configparser.ConfigParser(interpolation=None)
    parser.optionxform = str  # keys are case-sensitive
    parser.read(entries[0], encoding="utf-8")
    app_id = os.path.basename(entries[0])[:-len(".desktop")]
    return app_id, parser["Desktop Entry"]


def wm_class(session, window):
    """The (instance, class) pair of the window's WM_CLASS."""
    out = session.run(["xprop", "-id", str(window), "WM_CLASS"])
    m = re.search(r'=\s*"([^"]*)",\s*"([^"]*)"', out)
    check(m is not None, "no WM_CLASS on the window: %r" % out)
    return m.group(1), m.group(2)


def window_icons(session, window):
    """The images of the window's _NET_WM_ICON: {(width, height): [ARGB pixel, ...]}."""
    # xprop shows only the first 64 KiB of a property unless told more.
    out = session.run(["xprop", "-len", "16777216", "-id", str(window), "-notype", "32c",
                       "_NET_WM_ICON"])
    check("=" in out, "_NET_WM_ICON is not set: %r" % out.strip())
    values = [int(v) for v in re.split(r"[,\s]+", out.split("=", 1)[1].strip()) if v]
    images = {}
    i = 0
    while i + 2 <= len(values):
        width, height = values[i], values[i + 1]
        pixels = values[i + 2:i + 2 + width * height]
        check(width > 0 and height > 0 and len(pixels) == width * height,
              "malformed _NET_WM_ICON image at offset %d" % i)
        images[(width, height)] = pixels
        i += 2 + width * height
    return images


def png_pixels(path):
    """The PNG's pixels as ARGB values, row by row (decoded by ImageMagick)."""
    raw = subprocess.run(["convert", path, "-depth", "8", "rgba:-"], capture_output=True,
                         check=True, timeout=30).stdout
    return [(raw[k + 3] << 24) | (raw[k] << 16) | (raw[k + 1] << 8) | raw[k + 2]
            for k in range(0, len(raw), 4)]


def same_pixel(p, q):
    # Qt stores icons premultiplied by alpha, so a colour may come back off by one where the pixel
    # is faint: a difference counts only where it would change the pixel as shown.
    alpha = p >> 24
    if alpha != q >> 24:
        return False
    return all(abs(((p >> shift) & 0xFF) - ((q >> shift) & 0xFF)) * alpha <= 255
               for shift in (0, 8, 16))


def same_image(a, b):
    return len(a) == len(b) and all(same_pixel(p, q) for p, q in zip(a, b))


def run(cmake, build):
    with tempfile.TemporaryDirectory(prefix="kavelt-installed-") as prefix:
        install(cmake, build, prefix)
        app_id, entry = desktop_entry(prefix)
        check(entry.get("Icon") == app_id,
              "the entry's Icon %r is not its id %r" % (entry.get("Icon"), app_id))
        startup_class = entry.get("StartupWMClass")
        check(startup_class, "the desktop entry has no StartupWMClass")
        program = os.path.join(prefix, "bin", entry.get("Exec", "").split()[0])
        check(os.access(program, os.X_OK), "the entry's Exec is not installed: " + program)

        themed = {}
        for path in glob.glob(os.path.join(prefix, "share", "icons", "hicolor", "*", "apps",
                                           app_id + ".png")):
            size = os.path.basename(os.path.dirname(os.path.dirname(path)))
            width, height = (int(v) for v in size.split("x"))
            themed[(width, height)] = png_pixels(path)
        check(themed, "no themed PNG icons installed for " + app_id)
        check(os.path.isfile(os.path.join(prefix, "share", "icons", "hicolor", "scalable", "apps",
                                          app_id + ".svg")),
              "no scalable themed icon installed for " + app_id)

        with X11Session(program) as s:
            proc = s.start_kavelt()
            window = s.wait_window("^Kavelt$", pid=proc.pid, timeout=30)
            running = os.path.realpath("/proc/%d/exe" % proc.pid)
            check(running == os.path.realpath(program),
                  "the running program is %s, not the installed one" % running)

            instance, klass = wm_class(s, window)
            check(klass == startup_class,
                  "WM_CLASS class %r differs from the entry's StartupWMClass %r"
                  % (klass, startup_class))

            icons = window_icons(s, window)
            check(sorted(icons) == sorted(themed),
                  "the window's icon sizes %r differ from the themed sizes %r"
                  % (sorted(icons), sorted(themed)))
            for size, pixels in sorted(themed.items()):
                check(same_image(icons[size], pixels),
                      "the window's %dx%d icon differs from the installed one" % size)
            print("WM_CLASS %r, %r; icon sizes %s" % (instance, klass, sorted(icons)))


def main(argv):
    if len(argv) != 3:
        print("usage: %s PATH-TO-CMAKE BUILD-FOLDER" % argv[0])
        return 2
    return run_test(run, argv[1], os.path.abspath(argv[2]))


if __name__ == "__main__":
    sys.exit(main(sys.argv))
