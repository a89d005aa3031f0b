"""Reads what a screen reader would read of a running Kavelt through AT-SPI (pyatspi), and prints
it as JSON on one line. Runs in a process of its own, inside the test's session (DISPLAY and
DBUS_SESSION_BUS_ADDRESS set), so that every reading starts from a fresh connection.

Usage: a11y_probe.py PID

Output: {"found": false} while no application of that process is on the bus; otherwise
{"found": true, "app": name, "board": {"name", "description", "rows", "columns",
"cells": [[row, column, name, description, [states]], ...]}, "buttons": [[name, description]]}.
"""

import json
import sys

import pyatspi


def states(acc):
    return sorted(pyatspi.stateToString(s) for s in acc.getState().getStates())


def walk(acc, depth=0):
    yield acc
    if depth > 12:
        return
    for i in range(acc.childCount):
        child = acc.getChildAtIndex(i)
        if child is not None and child.getRole() != pyatspi.ROLE_TABLE_CELL:
            yield from walk(child, depth + 1)


def describe_board(table_acc):
    table = table_acc.queryTable()
    cells = []
    for row in range(table.nRows):
        for column in range(table.nColumns):
            cell = table.getAccessibleAt(row, column)
            cells.append([row, column, cell.name, cell.description, states(cell)])
    return {"name": table_acc.name, "description": table_acc.description, "rows": table.nRows,
            "columns": table.nColumns, "cells": cells}


def main(pid):
    desktop = pyatspi.Registry.getDesktop(0)
    for i in range(desktop.childCount):
        app = desktop.getChildAtIndex(i)
        try:
            if app is None or app.get_process_id() != pid:
                continue
        except Exception:
            continue
        result = {"found": True, "app": app.name, "board": None, "buttons": []}
        for acc in walk(app):
            role = acc.getRole()
            if role == pyatspi.ROLE_TABLE:
                result["board"] = describe_board(acc)
            elif role == pyatspi.ROLE_PUSH_BUTTON:
                result["buttons"].append([acc.name, acc.description])
        return result
    return {"found": False}


if __name__ == "__main__":
    print(json.dumps(main(int(sys.argv[1]))))
