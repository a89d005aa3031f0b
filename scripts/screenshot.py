#!/usr/bin/env python3
"""Starts the built program in a private X session (Xvfb with openbox, the same session the
end-to-end tests use), types a puzzle's givens, presses GET, types one right and one wrong answer,
and saves a picture of the window with its frame.

Usage: screenshot.py PATH-TO-KAVELT OUTPUT.png
"""

import os
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "e2e"))
from x11session import X11Session, TestFailure  # noqa: E402

# The first puzzle of the qqwing expert set, row by row. After GET, 7 goes to column 0, row 0 (its
# solution: painted blue) and 2 to column 4, row 4 (its solution is 6: painted red).
PUZZLE = ".6..3.5....9..4.....4.5.8.6.5.....3...71.....39.......4...8..1.9..7...8..78.4...3"
# The centre of GET, the top button of the left column, in client pixels.
GET_CENTRE = (70, 22)


def main(argv):
    if len(argv) != 3:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    kavelt, out = os.path.abspath(argv[1]), argv[2]
    with X11Session(kavelt) as s:
        proc = s.start_kavelt()
        window = s.wait_window("^Kavelt$", pid=proc.pid, timeout=30)
        time.sleep(1)
        s.run(["xdotool", "windowactivate", "--sync", str(window)], check_rc=False)

        def key(*keys):
            s.xdotool("key", "--window", window, "--delay", 20, *keys)

        # The board has the focus and (0, 0) selected: the givens row by row.
        for row in range(9):
            keys = []
            for col in range(9):
                digit = PUZZLE[row * 9 + col]
                if digit != ".":
                    keys.append(digit)
                if col < 8:
                    keys.append("Right")
            keys.append("Home")
            if row < 8:
                keys.append("Down")
            key(*keys)

        # GET, then the focus back to the board and the two answers.
        s.xdotool("mousemove", "--window", window, *GET_CENTRE, "click", 1)
        time.sleep(1)
        key("shift+Tab", "ctrl+Home", "7")
        key("Down", "Down", "Down", "Down", "Right", "Right", "Right", "Right", "2", "Down")
        time.sleep(1)

        x, y, w, h = s.outer_geometry(window)
        os.makedirs(os.path.dirname(os.path.abspath(out)), exist_ok=True)
        geometry = "%dx%d+%d+%d" % (w, h, x, y)
        s.run(["import", "-window", "root", "-crop", geometry, "+repage", os.path.abspath(out)])
        print("screenshot: %s (%s)" % (out, geometry))
    return 0


if __name__ == "__main__":
    try:
        sys.exit(main(sys.argv))
    except TestFailure as failure:
        print("screenshot: %s" % failure, file=sys.stderr)
        sys.exit(1)
