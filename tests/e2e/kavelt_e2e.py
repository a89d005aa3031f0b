#!/usr/bin/env python3
"""End-to-end tests of the built Kavelt binary in a real X server (Xvfb with openbox), driven by
xdotool and xwininfo. Each case runs in an X session of its own (see x11session.py).

Usage: kavelt_e2e.py CASE PATH-TO-KAVELT
"""

import os
import signal
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from x11session import X11Session, TestFailure, check, run_case, wait_until  # noqa: E402
from a11y_bus import read_application, start_accessibility_bus  # noqa: E402

MAIN = "^Kavelt$"
BOX = "^メッセージ$"

# Left column of the main window, in client pixels at 96 dpi: commandColumn is 134 wide; GET at (12, 2)
# 116 x 40; END at (28, 324) 74 x 36. The bottom strip dragStrip is 24 high.
COMMAND_COLUMN_WIDTH = 134
GET_CENTRE = (12 + 58, 2 + 20)
END_CENTRE = (28 + 37, 324 + 18)
STRIP_HEIGHT = 24

BLUE = (0, 0, 255)
RED = (255, 0, 0)


# --- helpers ---------------------------------------------------------------------------------------

def exit_status(proc, timeout=15):
    try:
        return proc.wait(timeout=timeout)
    except subprocess.TimeoutExpired:
        raise TestFailure("copy %d did not end" % proc.pid)


def start_first(s, **env):
    """Starts a copy that must become the first copy; returns it and its main window."""
    proc = s.start_kavelt(**env)
    try:
        window = s.wait_window(MAIN, pid=proc.pid, timeout=30)
    except TestFailure:
        # Say what there is instead, to tell a slow start from a wrong decision.
        print("copy %d running: %s; windows:" % (proc.pid, proc.poll() is None))
        for w in s.run(["xdotool", "search", "--name", "."], check_rc=False).split():
            pid = s.run(["xprop", "-id", w, "_NET_WM_PID"], check_rc=False).strip()
            print("  ", w, s.title(w), pid, "viewable" if s.is_viewable(w) else "hidden")
        raise
    check(not s.search(BOX, pid=proc.pid), "the first copy showed the already-running box")
    wait_until(lambda: s.is_viewable(window), 10, "the main window to be mapped")
    return proc, window


def refused_box(s, proc):
    box = s.wait_window(BOX, pid=proc.pid, timeout=30)
    check(s.title(box) == "メッセージ", "caption of the box is %r" % s.title(box))
    check(not s.search(MAIN, pid=proc.pid), "a refused copy opened a main window")
    return box


def dismiss(s, proc, box):
    """Presses OK (Return) in the box of a refused copy and returns the copy's exit status."""
    for _ in range(5):
        s.run(["xdotool", "windowactivate", "--sync", str(box)], check_rc=False)
        s.xdotool("key", "--clearmodifiers", "Return")
        try:
            return proc.wait(timeout=3)
        except subprocess.TimeoutExpired:
            pass  # the key went to another window; try again
    raise TestFailure("the box of copy %d could not be dismissed" % proc.pid)


def click_client(s, window, x, y, button=1):
    cx, cy, _, _ = s.client_geometry(window)
    s.xdotool("mousemove", "--sync", cx + x, cy + y)
    s.xdotool("click", button)


def pixel_box(shot, x0, y0, x1, y1):
    """The pixels of the screenshot in the rectangle [x0, x1) x [y0, y1), as (x, y, rgb)."""
    width, height, data = shot
    for y in range(max(y0, 0), min(y1, height)):
        row = y * width * 3
        for x in range(max(x0, 0), min(x1, width)):
            i = row + x * 3
            yield x, y, (data[i], data[i + 1], data[i + 2])


def count_colour(shot, rect, colour):
    return sum(1 for _, _, rgb in pixel_box(shot, *rect) if rgb == colour)


def is_dark(rgb):
    return max(rgb) < 110


def board_lines(shot, rect):
    """Finds the thick box lines of the board inside rect: the x of every pixel column and the y of
    every pixel row that is black over more than 60% of the board's extent. Returns (xs, ys)."""
    x0, y0, x1, y1 = rect
    width, _, data = shot

    def black(x, y):
        i = (y * width + x) * 3
        return data[i] < 40 and data[i + 1] < 40 and data[i + 2] < 40

    xs = [x for x in range(x0, x1) if sum(black(x, y) for y in range(y0, y1)) > 0.6 * (y1 - y0)]
    ys = [y for y in range(y0, y1) if sum(black(x, y) for x in range(x0, x1)) > 0.6 * (x1 - x0)]
    return xs, ys


def groups(values):
    """Runs of consecutive integers, as (first, last)."""
    out = []
    for v in values:
        if out and v == out[-1][1] + 1:
            out[-1] = (out[-1][0], v)
        else:
            out.append((v, v))
    return out


def find_board(s, window):
    """Finds the board in a screenshot by its thick box lines; returns cell_rect(r, c), the cell's
    (x0, y0, x1, y1) on the screen."""
    cx, cy, cw, ch = s.client_geometry(window)
    board_area = (cx + COMMAND_COLUMN_WIDTH, cy, cx + cw, cy + ch - STRIP_HEIGHT)
    xs, ys = board_lines(s.screenshot(), board_area)
    gx, gy = groups(xs), groups(ys)
    check(len(gx) == 4 and len(gy) == 4,
          "expected 4 vertical and 4 horizontal box lines, found %r and %r" % (gx, gy))
    left, right = (gx[0][0] + gx[0][1]) // 2, (gx[3][0] + gx[3][1]) // 2
    top, bottom = (gy[0][0] + gy[0][1]) // 2, (gy[3][0] + gy[3][1]) // 2
    pitch_x, pitch_y = (right - left + 1) / 9, (bottom - top + 1) / 9

    def cell_rect(r, c):
        x = left + round(c * pitch_x)
        y = top + round(r * pitch_y)
        return x, y, x + round(pitch_x) - 1, y + round(pitch_y) - 1

    return cell_rect


def solve(grid):
    """A plain backtracking solver for the test's own puzzle (grid: list of 81 ints, 0 empty)."""
    try:
        i = grid.index(0)
    except ValueError:
        return True
    r, c = divmod(i, 9)
    used = {grid[r * 9 + k] for k in range(9)} | {grid[k * 9 + c] for k in range(9)}
    br, bc = r - r % 3, c - c % 3
    used |= {grid[(br + a) * 9 + bc + b] for a in range(3) for b in range(3)}
    for d in range(1, 10):
        if d not in used:
            grid[i] = d
            if solve(grid):
                return True
    grid[i] = 0
    return False


def candidates(grid, r, c):
    used = {grid[r * 9 + k] for k in range(9)} | {grid[k * 9 + c] for k in range(9)}
    br, bc = r - r % 3, c - c % 3
    used |= {grid[(br + a) * 9 + bc + b] for a in range(3) for b in range(3)}
    return [d for d in range(1, 10) if d not in used]


def peers(r1, c1, r2, c2):
    return r1 == r2 or c1 == c2 or (r1 // 3 == r2 // 3 and c1 // 3 == c2 // 3)


def type_givens(s, window, givens):
    """Types a puzzle (81 digits row by row, 0 for an empty cell) into a freshly started window,
    whose board has the focus with (0, 0) selected: column by column, Enter moving down and Right,
    Up taking the selection to the next column's top."""
    s.xdotool("windowactivate", "--sync", window)
    keys = []
    for c in range(9):
        for r in range(9):
            if givens[r * 9 + c]:
                keys.append(str(givens[r * 9 + c]))
            if r < 8:
                keys.append("Return")
        if c < 8:
            keys += ["Right"] + ["Up"] * 8
    s.xdotool("key", "--delay", 5, *keys)


# --- cases -----------------------------------------------------------------------------------------

def case_window_size(kavelt):
    """The window sizes itself from the screen height and stands at the origin."""
    table = [  # screen width, height -> outer width, height
        (1024, 768, 700, 600),
        (1280, 1024, 910, 780),
        (1920, 1200, 910, 780),
        (1920, 1440, 1050, 900),
    ]
    for sw, sh, ow, oh in table:
        with X11Session(kavelt, sw, sh) as s:
            proc, window = start_first(s)
            want = (0, 0, ow, oh)
            try:
                wait_until(lambda: s.outer_geometry(window) == want, 10, "the start size")
            except TestFailure:
                raise TestFailure("outer geometry %r on a %dx%d screen, expected %r"
                                  % (s.outer_geometry(window), sw, sh, want))
            check(proc.poll() is None, "Kavelt ended")


def case_play_board(kavelt):
    """Givens, GET, one right and one wrong answer: the right one is painted blue, the wrong one red,
    and an empty cell shows its candidates in the 3 x 3 mini-grid."""
    puzzle = ".6..3.5....9..4.....4.5.8.6.5.....3...71.....39.......4...8..1.9..7...8..78.4...3"
    givens = [0 if ch == "." else int(ch) for ch in puzzle]
    solution = list(givens)
    check(solve(solution), "the test's puzzle has no solution")

    with X11Session(kavelt, 1280, 1024) as s:
        proc, window = start_first(s)
        type_givens(s, window, givens)
        click_client(s, window, *GET_CENTRE)
        time.sleep(1)

        cell_rect = find_board(s, window)

        def select(r, c):
            x, y, x1, y1 = cell_rect(r, c)
            s.xdotool("mousemove", "--sync", (x + x1) // 2, (y + y1) // 2)
            s.xdotool("click", 1)

        empties = [(r, c) for r in range(9) for c in range(9) if not givens[r * 9 + c]]
        right_cell, wrong_cell = empties[0], empties[-1]
        select(*right_cell)
        s.xdotool("key", str(solution[right_cell[0] * 9 + right_cell[1]]))
        wrong_digit = solution[wrong_cell[0] * 9 + wrong_cell[1]] % 9 + 1
        select(*wrong_cell)
        s.xdotool("key", str(wrong_digit))
        # Move the selection away so that no checked cell has the selection colour.
        select(*[(r, c) for r, c in empties if (r, c) not in (right_cell, wrong_cell)][0])
        time.sleep(0.5)
        shot = s.screenshot()

        def inner(rect, shrink=3):
            x, y, x1, y1 = rect
            return x + shrink, y + shrink, x1 - shrink, y1 - shrink

        check(count_colour(shot, inner(cell_rect(*right_cell)), BLUE) > 20,
              "no blue digit in the right answer's cell %r" % (right_cell,))
        check(count_colour(shot, inner(cell_rect(*wrong_cell)), RED) > 20,
              "no red digit in the wrong answer's cell %r" % (wrong_cell,))
        check(count_colour(shot, inner(cell_rect(*right_cell)), RED) == 0, "red in the right cell")
        check(count_colour(shot, inner(cell_rect(*wrong_cell)), BLUE) == 0, "blue in the wrong cell")

        # A cell with several candidates, away from both answers: each candidate digit appears in
        # its own slot of the mini-grid (1 2 3 on top), and the other slots stay empty.
        for r, c in empties:
            cands = candidates(givens, r, c)
            if (len(cands) >= 3 and not peers(r, c, *right_cell) and not peers(r, c, *wrong_cell)
                    and (r, c) != empties[1]):
                break
        else:
            raise TestFailure("no cell to check the mini-grid on")
        x, y, x1, y1 = cell_rect(r, c)
        w, h = x1 - x + 1, y1 - y + 1
        margin = w * 0.07
        slot_w, slot_h = (w - 2 * margin) / 3, (h - 2 * margin) / 3
        for d in range(1, 10):
            gc, gr = (d - 1) % 3, (d - 1) // 3
            slot = (x + round(gc * slot_w + margin) + 1, y + round(gr * slot_h + margin) + 1,
                    x + round((gc + 1) * slot_w + margin) - 1,
                    y + round((gr + 1) * slot_h + margin) - 1)
            dark = sum(1 for _, _, rgb in pixel_box(shot, *slot) if is_dark(rgb))
            if d in cands:
                check(dark > 3, "candidate %d of cell %r is missing from its slot" % (d, (r, c)))
            else:
                check(dark == 0, "slot %d of cell %r is not empty" % (d, (r, c)))
        check(proc.poll() is None, "Kavelt ended")


def case_paste_and_copy(kavelt):
    """A puzzle put on the X clipboard by another program is pasted with Ctrl+V; GET fills in the
    rest, and Ctrl+C hands the finished board back to the clipboard."""
    puzzle = ".6..3.5....9..4.....4.5.8.6.5.....3...71.....39.......4...8..1.9..7...8..78.4...3"
    solution = [0 if ch == "." else int(ch) for ch in puzzle]
    check(solve(solution), "the test's puzzle has no solution")
    # The solution with nine cells left empty, no two of them in one row, column or box: each has
    # one candidate only, which GET writes in.
    blanks = [(0, 0), (1, 3), (2, 6), (3, 1), (4, 4), (5, 7), (6, 2), (7, 5), (8, 8)]
    text = "".join("." if (k // 9, k % 9) in blanks else str(d) for k, d in enumerate(solution))

    with X11Session(kavelt, 1280, 1024) as s:
        proc, window = start_first(s)
        clipboard = s.spawn(["xclip", "-selection", "clipboard", "-quiet"], stdin=subprocess.PIPE,
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        clipboard.stdin.write(text.encode())
        clipboard.stdin.close()
        paste_out = ["xclip", "-selection", "clipboard", "-o"]
        wait_until(lambda: s.run(paste_out, check_rc=False) == text, 10, "the clipboard to hold "
                   "the puzzle")

        s.xdotool("windowactivate", "--sync", window)
        s.xdotool("key", "--clearmodifiers", "ctrl+v")
        cell_rect = find_board(s, window)

        def inner(r, c, shrink=3):
            x, y, x1, y1 = cell_rect(r, c)
            return x + shrink, y + shrink, x1 - shrink, y1 - shrink

        def dark(shot, r, c):
            return sum(1 for _, _, rgb in pixel_box(shot, *inner(r, c)) if is_dark(rgb))

        def filled(shot):
            return [(r, c) for r in range(9) for c in range(9) if dark(shot, r, c) > 20]

        want = [(r, c) for r in range(9) for c in range(9) if (r, c) not in blanks]
        try:
            wait_until(lambda: filled(s.screenshot()) == want, 10, "the pasted digits")
        except TestFailure:
            raise TestFailure("digits in %d cells after Ctrl+V, expected the 72 givens"
                              % len(filled(s.screenshot())))
        board_rect = cell_rect(0, 0)[:2] + cell_rect(8, 8)[2:]
        check(count_colour(s.screenshot(), board_rect, RED) == 0, "a pasted digit is red")

        click_client(s, window, *GET_CENTRE)
        # Each blank cell now shows the digit that GET wrote in, as its only candidate.
        wait_until(lambda: all(dark(s.screenshot(), r, c) > 3 for r, c in blanks), 10,
                   "GET to fill the nine empty cells")
        check(not s.search(BOX, pid=proc.pid), "GET showed a message box")

        s.xdotool("key", "--clearmodifiers", "ctrl+c")
        full = "".join(str(d) for d in solution)
        try:
            wait_until(lambda: s.run(paste_out, check_rc=False) == full, 10,
                       "Ctrl+C to put the board on the clipboard")
        except TestFailure:
            raise TestFailure("clipboard after Ctrl+C: %r, expected %r"
                              % (s.run(paste_out, check_rc=False), full))
        check(proc.poll() is None, "Kavelt ended")


def case_drag_strip(kavelt):
    """Dragging the bottom strip with the left button moves the window; the right button does not."""
    with X11Session(kavelt, 1280, 1024) as s:
        proc, window = start_first(s)
        x0, y0, w, h = s.outer_geometry(window)
        cx, cy, cw, ch = s.client_geometry(window)
        grab = (cx + cw // 2, cy + ch - STRIP_HEIGHT // 2)

        def drag(button, dx, dy):
            s.xdotool("mousemove", "--sync", *grab)
            s.xdotool("mousedown", button)
            for k in range(1, 11):
                s.xdotool("mousemove", "--sync", grab[0] + dx * k // 10, grab[1] + dy * k // 10)
                time.sleep(0.03)
            s.xdotool("mouseup", button)

        drag(3, 150, 100)
        time.sleep(0.5)
        check(s.outer_geometry(window)[:2] == (x0, y0), "a right-button drag moved the window")

        drag(1, 150, 100)
        moved = wait_until(
            lambda: (lambda g: g if g[:2] != (x0, y0) else None)(s.outer_geometry(window)),
            5, "the window to move")
        check(abs(moved[0] - (x0 + 150)) <= 3 and abs(moved[1] - (y0 + 100)) <= 3,
              "the window moved to %r, expected about %r" % (moved[:2], (x0 + 150, y0 + 100)))
        check(moved[2:] == (w, h), "the drag changed the window's size")
        check(proc.poll() is None, "Kavelt ended")


def case_shrink_to_smallest(kavelt):
    """Dragging the bottom-right corner far inward stops at the smallest size, the design size:
    every control of the left column and every cell of the board is still whole."""
    # The left column's controls in client pixels: (left, top, width, height).
    controls = {
        "GET": (12, 2, 116, 40), "CLR": (9, 81, 116, 40), "up-up": (41, 149, 48, 46),
        "up": (41, 229, 48, 46), "END": (28, 324, 74, 36),
        "Calculator layout": (9, 383, 116, 17), "memoMode": (9, 406, 114, 17),
    }
    with X11Session(kavelt, 1280, 1024) as s:
        proc, window = start_first(s)
        x, y, w, h = s.outer_geometry(window)
        # The window manager's resize grip at the frame's bottom-right corner.
        corner = (x + w - 2, y + h - 2)
        s.xdotool("mousemove", "--sync", *corner)
        s.xdotool("mousedown", 1)
        for k in range(1, 11):
            s.xdotool("mousemove", "--sync", corner[0] - (w - 150) * k // 10,
                      corner[1] - (h - 150) * k // 10)
            time.sleep(0.03)
        s.xdotool("mouseup", 1)
        wait_until(lambda: s.client_geometry(window)[2] < w - 100, 5, "the window to shrink")
        time.sleep(0.5)
        cx, cy, cw, ch = s.client_geometry(window)
        check((cw, ch) == (579, 470), "the window shrank to %dx%d, not to 579x470" % (cw, ch))

        shot = s.screenshot()
        for name, (left, top, width, height) in controls.items():
            check(left + width <= COMMAND_COLUMN_WIDTH and top + height <= ch - STRIP_HEIGHT,
                  "%s lies outside the left column" % name)
            # Each control shows its caption (or its arrows) inside its own rectangle.
            area = (cx + left, cy + top, cx + left + width, cy + top + height)
            check(sum(1 for _, _, rgb in pixel_box(shot, *area) if is_dark(rgb)) > 5,
                  "no caption on %s" % name)
        # The strip's text below the column.
        strip = (cx, cy + ch - STRIP_HEIGHT, cx + COMMAND_COLUMN_WIDTH, cy + ch)
        check(sum(1 for _, _, rgb in pixel_box(shot, *strip) if is_dark(rgb)) > 5,
              "the strip's text is missing")
        # The board's outline and box lines all lie inside the board: every cell is whole.
        board_area = (cx + COMMAND_COLUMN_WIDTH, cy, cx + cw, cy + ch - STRIP_HEIGHT)
        gx, gy = (groups(v) for v in board_lines(shot, board_area))
        check(len(gx) == 4 and len(gy) == 4,
              "expected 4 vertical and 4 horizontal box lines, found %r and %r" % (gx, gy))
        check(gx[3][1] < board_area[2] - 1 and gy[3][1] < board_area[3] - 1,
              "the board's outline touches the edge of the board view")
        check(proc.poll() is None, "Kavelt ended")


def case_second_copy(kavelt):
    """A second copy shows the box in front of the running window, ends with 0 when it is
    dismissed, and brings the running copy forward; the running copy keeps its place and board."""
    with X11Session(kavelt) as s:
        first, window = start_first(s)
        before = s.outer_geometry(window)
        cx, cy, cw, ch = s.client_geometry(window)
        board_area = (cx + COMMAND_COLUMN_WIDTH, cy, cx + cw, cy + ch - STRIP_HEIGHT)
        board_before = list(pixel_box(s.screenshot(), *board_area))

        second = s.start_kavelt()
        box = refused_box(s, second)
        stacking = s.stacking_order()
        check(stacking.index(box) > stacking.index(window),
              "the box is behind the running copy's window")
        check(dismiss(s, second, box) == 0, "the refused copy did not exit with 0")
        check(first.poll() is None, "the running copy ended")
        check(s.search(MAIN) == [window], "main windows: %r" % s.search(MAIN))
        time.sleep(0.5)
        check(s.outer_geometry(window) == before, "the running copy's window moved")
        check(list(pixel_box(s.screenshot(), *board_area)) == board_before,
              "the running copy's board changed")

        # A minimized running copy is restored by the next refused copy.
        s.xdotool("windowminimize", "--sync", window)
        wait_until(lambda: not s.is_viewable(window), 10, "the window to be minimized")
        third = s.start_kavelt()
        box = refused_box(s, third)
        check(dismiss(s, third, box) == 0, "the refused copy did not exit with 0")
        wait_until(lambda: s.is_viewable(window), 10, "the running copy to come forward")
        # The window manager may animate the restore: wait for the window to settle in its place.
        wait_until(lambda: s.outer_geometry(window) == before, 5,
                   "the restored window back at %r" % (before,))
        check(first.poll() is None, "the running copy ended")


def case_twenty_at_once(kavelt):
    """Of twenty copies started at once exactly one opens the main window; the other nineteen show
    the box and end with 0."""
    with X11Session(kavelt) as s:
        copies = [s.start_kavelt() for _ in range(20)]
        wait_until(lambda: len(s.search(BOX)) >= 19, 90, "19 boxes")
        time.sleep(1)
        mains = s.search(MAIN)
        check(len(mains) == 1, "%d main windows" % len(mains))
        check(len(s.search(BOX)) == 19, "%d boxes" % len(s.search(BOX)))
        owners = [p for p in copies if s.search(MAIN, pid=p.pid)]
        check(len(owners) == 1, "main window owned by %d copies" % len(owners))
        for p in copies:
            if p is not owners[0]:
                box = s.search(BOX, pid=p.pid)
                check(len(box) == 1, "copy %d has %d boxes" % (p.pid, len(box)))
                check(dismiss(s, p, box[0]) == 0, "a refused copy did not exit with 0")
        check(owners[0].poll() is None, "the first copy ended")
        check(s.search(MAIN) == mains, "the main window changed")


def case_kill9_next_is_first(kavelt):
    """After kill -9 of the running copy the next copy runs as the first copy, and a copy after that
    is refused and brings it forward through the socket the killed copy left behind."""
    with X11Session(kavelt) as s:
        first, _ = start_first(s)
        os.kill(first.pid, signal.SIGKILL)
        check(exit_status(first) == -signal.SIGKILL, "the copy was not killed")
        wait_until(lambda: not s.search(MAIN), 10, "the killed copy's window to go")

        nxt, window = start_first(s)
        later = s.start_kavelt()
        box = refused_box(s, later)
        check(dismiss(s, later, box) == 0, "the refused copy did not exit with 0")
        check(nxt.poll() is None, "the running copy ended")
        mains = s.search(MAIN)
        check(mains == [window], "main windows %r, expected %r" % (mains, [window]))


def case_refused_copy_holds(kavelt):
    """While a refused copy's box is open it holds the marker: after the first copy ends, a new copy
    is still refused; once every copy has ended the next one runs as the first."""
    with X11Session(kavelt) as s:
        first, _ = start_first(s)
        refused = s.start_kavelt()
        box = refused_box(s, refused)
        os.kill(first.pid, signal.SIGKILL)
        exit_status(first)

        late = s.start_kavelt()
        late_box = refused_box(s, late)
        check(dismiss(s, refused, box) == 0, "the refused copy did not exit with 0")
        check(dismiss(s, late, late_box) == 0, "the late copy did not exit with 0")
        start_first(s)


def case_unguarded_when_lock_unusable(kavelt):
    """When the lock cannot be set up (the runtime folder lies below a regular file), every copy
    runs as a first copy, without a box."""
    with X11Session(kavelt) as s:
        blocker = os.path.join(s.tmp, "not-a-folder")
        with open(blocker, "w") as f:
            f.write("x")
        unusable = os.path.join(blocker, "runtime")
        one, _ = start_first(s, XDG_RUNTIME_DIR=unusable)
        two, _ = start_first(s, XDG_RUNTIME_DIR=unusable)
        check(len(s.search(MAIN)) == 2, "%d main windows" % len(s.search(MAIN)))
        check(one.poll() is None and two.poll() is None, "a copy ended")


def case_end_and_close(kavelt):
    """END ends the program with status 0, and so does closing the window (Alt+F4)."""
    with X11Session(kavelt) as s:
        proc, window = start_first(s)
        s.xdotool("windowactivate", "--sync", window)
        s.xdotool("key", "--clearmodifiers", "alt+F4")
        check(exit_status(proc) == 0, "Alt+F4: exit status %r" % proc.returncode)

        proc, window = start_first(s)
        click_client(s, window, *END_CENTRE)
        check(exit_status(proc) == 0, "END: exit status %r" % proc.returncode)


def case_screen_reader(kavelt):
    """Through the real accessibility stack (session D-Bus, AT-SPI bus, pyatspi) the board reads as
    a 9 x 9 table: a typed right answer and a wrong one say their digit and verdict, the selected
    cell has the focus, and the up button has a spoken name."""
    puzzle = ".6..3.5....9..4.....4.5.8.6.5.....3...71.....39.......4...8..1.9..7...8..78.4...3"
    givens = [0 if ch == "." else int(ch) for ch in puzzle]
    solution = list(givens)
    check(solve(solution), "the test's puzzle has no solution")
    # Row 0 reads . 6 . . 3 . 5 . .: (row 0, column 0) and (row 0, column 2) are empty.
    right_digit = solution[0]
    wrong_digit = solution[2] % 9 + 1

    with X11Session(kavelt, 1280, 1024) as s:
        start_accessibility_bus(s)
        # Switched on as when a screen reader runs.
        proc, window = start_first(s, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1")
        wait_until(lambda: read_application(s, proc.pid), 30, "Kavelt on the accessibility bus")

        type_givens(s, window, givens)
        click_client(s, window, *GET_CENTRE)
        # GET has the focus: back to the board, to its first cell, a right answer; two cells to
        # the right a wrong one.
        s.xdotool("key", "--delay", 20, "shift+Tab", "ctrl+Home", str(right_digit), "Right",
                  "Right", str(wrong_digit))

        def board_read():
            app = read_application(s, proc.pid)
            board = app and app["board"]
            if not board:
                return None
            cells = {(r, c): (name, description, states)
                     for r, c, name, description, states in board["cells"]}
            return (app, board, cells) if cells.get((0, 2), ("",))[0] == str(wrong_digit) else None

        app, board, cells = wait_until(board_read, 30, "the wrong answer on the accessibility bus")
        check(board["name"] == "Sudoku board", "the board is named %r" % board["name"])
        check((board["rows"], board["columns"]) == (9, 9),
              "the board has %d rows and %d columns" % (board["rows"], board["columns"]))
        check(len(cells) == 81, "%d cells" % len(cells))
        name, description, _ = cells[(0, 0)]
        check((name, description) == (str(right_digit), "right"),
              "the right answer reads %r, %r" % (name, description))
        name, description, states = cells[(0, 2)]
        check((name, description) == (str(wrong_digit), "wrong"),
              "the wrong answer reads %r, %r" % (name, description))
        check("focused" in states and "selected" in states,
              "the selected cell's states are %r" % states)
        check(cells[(0, 1)][:2] == ("6", "given"), "a given reads %r" % (cells[(0, 1)][:2],))
        focused = [rc for rc, (_, _, st) in cells.items() if "focused" in st]
        check(focused == [(0, 2)], "focused cells: %r" % focused)

        buttons = {name for name, _ in app["buttons"]}
        check("Move window up 100 pixels" in buttons, "button names: %r" % sorted(buttons))
        check("\u2191" not in buttons, "a button is still named by its arrow")
        check(proc.poll() is None, "Kavelt ended")


CASES = {name[len("case_"):]: fn for name, fn in globals().items() if name.startswith("case_")}


if __name__ == "__main__":
    sys.exit(run_case(CASES, sys.argv))
