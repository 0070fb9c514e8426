# SPDX-License-Identifier: MIT
# What the AT-SPI tests share: the program's application on the bus, a walk of its tree, a wait
# that lets the bus's events in, the board as the cells' names tell it, and the rules, to tell
# which positions a game can reach.
import time

import pyatspi
from gi.repository import Atspi, GLib

RED, WHITE = 1, 2
CONTENT = {"赤": RED, "白": WHITE, "空き": 0, "壁": -1}
DIRECTIONS = [(dx, dy) for dx in (-1, 0, 1) for dy in (-1, 0, 1) if (dx, dy) != (0, 0)]


def pump(seconds):
    """Lets AT-SPI events arrive for a while."""
    end = time.monotonic() + seconds
    context = GLib.MainContext.default()
    while time.monotonic() < end:
        while context.iteration(False):
            pass
        time.sleep(0.01)


def wait_for(what, predicate, seconds, fail=None):
    """The first true value of `predicate` within `seconds`; else `fail` is told, or None."""
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        value = predicate()
        if value:
            return value
        pump(0.05)
    if fail is not None:
        fail("timed out waiting for " + what)
    return None


def find(node, predicate, depth=0):
    if node is None or depth > 12:
        return None
    try:
        if predicate(node):
            return node
        for child in node:
            hit = find(child, predicate, depth + 1)
            if hit is not None:
                return hit
    except Exception:  # an object that went away while we looked
        return None
    return None


def application(pid):
    for app in pyatspi.Registry.getDesktop(0):
        try:
            if app is not None and app.get_process_id() == pid:
                return app
        except Exception:
            continue
    return None


def cell_name(grid, x, y):
    """The name of cell (x, y) as the program has it now: table rows run from the top down."""
    cell = grid.getAccessibleAt(8 - y, x - 1)
    Atspi.Accessible.clear_cache(cell)
    return cell.name


def read_board(board_node, grid, fail):
    """The names of the 64 cells, as {(x, y): value}; fails on a name of another form."""
    Atspi.Accessible.clear_cache(board_node)
    board = {}
    for x in range(1, 9):
        for y in range(1, 9):
            name = cell_name(grid, x, y)
            place, _, content = name.partition("、")
            if place != "%d の %d" % (x, y) or content not in CONTENT:
                fail("cell (%d, %d) is named %r" % (x, y, name))
            board[(x, y)] = CONTENT[content]
    return board


def flips(board, x, y, side):
    if board.get((x, y)) != 0:
        return []
    turned = []
    for dx, dy in DIRECTIONS:
        line = []
        cx, cy = x + dx, y + dy
        while board.get((cx, cy)) == 3 - side:
            line.append((cx, cy))
            cx, cy = cx + dx, cy + dy
        if line and board.get((cx, cy)) == side:
            turned += line
    return turned


def moves(board, side):
    return [square for square in board if flips(board, *square, side)]


def played(board, x, y, side):
    after = dict(board)
    for square in flips(board, x, y, side) + [(x, y)]:
        after[square] = side
    return after
