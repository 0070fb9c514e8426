#!/usr/bin/python3
# SPDX-License-Identifier: MIT
# A screen reader's view of the running program, through AT-SPI: finds the board window, reads
# the 64 cells by name, and plays a whole game against the computer with the keyboard alone,
# checking after every turn that the names show a position the rules allow.
#   atspi_board.py <tekkoro pid> <board window id> <artefact folder>
# With ATSPI_LEVEL set (0..4) the computer's level is chosen first, by the keyboard too.
import os
import re
import subprocess
import sys
import time

import pyatspi
from gi.repository import Atspi

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from atspi_client import application, find, flips, moves, played, pump
from atspi_client import read_board as grid_board
from atspi_client import wait_for as wait_within

PID, WINDOW, ARTEFACTS = int(sys.argv[1]), sys.argv[2], sys.argv[3]
RED_TURN = "先手(赤)の番です．"


def fail(message):
    print("FAIL:", message, file=sys.stderr)
    shoot("atspi_failure.png")
    sys.exit(1)


def shoot(name, window=None):
    subprocess.run(["import", "-window", window or WINDOW, os.path.join(ARTEFACTS, name)],
                   check=False)


for old in os.listdir(ARTEFACTS):
    if old.startswith("atspi_"):
        os.remove(os.path.join(ARTEFACTS, old))


def wait_for(what, predicate, seconds=60):
    return wait_within(what, predicate, seconds, fail)


def key(*names, window=WINDOW):
    subprocess.run(["xdotool", "windowfocus", "--sync", window], check=False,
                   stderr=subprocess.DEVNULL)
    subprocess.run(["xdotool", "key", "--delay", "30", *names], check=True)


# Events a screen reader hears: name changes of cells and of the status text, focus moves.
events = []
# The turn texts that the status label announced by a name change, over the whole game.
TURN_TEXTS = (RED_TURN, "後手(白)の番です．")
status_heard = set()


def on_event(event):
    try:
        name = event.source.name
    except Exception:  # the source went away
        name = None
    events.append((event.type, None, name))
    if event.type.startswith("object:property-change:accessible-name") and name in TURN_TEXTS:
        status_heard.add(name)


for kind in ("object:property-change:accessible-name", "object:state-changed:focused", "focus:"):
    pyatspi.Registry.registerEventListener(on_event, kind)

app = wait_for("the program on the AT-SPI bus", lambda: application(PID))
# The program learns of the listeners above through the registry: give it a moment. What was
# cached of it before then was never kept up to date by events: read it afresh.
pump(1.0)
Atspi.Accessible.clear_cache(app)
frame = wait_for("the board window", lambda: find(app, lambda n: n.name == "ﾃｯｺﾛ"))
# A group, not a table: a screen reader reads a table row by row. It keeps the table interface.
table = wait_for("the board", lambda: find(frame, lambda n: n.name == "盤" and n.getRole() == pyatspi.ROLE_PANEL))
status_bar = find(frame, lambda n: n.getRole() == pyatspi.ROLE_STATUS_BAR)
if status_bar is None or status_bar.childCount < 1:
    fail("no status bar with its text")
status_label = status_bar[0]


def status_text():
    Atspi.Accessible.clear_cache(status_label)
    return status_label.name


if table.childCount != 64:
    fail("the table has %d cells" % table.childCount)
grid = table.queryTable()
if (grid.nRows, grid.nColumns) != (8, 8):
    fail("the table is %d x %d" % (grid.nRows, grid.nColumns))


def read_board():
    return grid_board(table, grid, fail)


def reachable_by_white(before, after):
    """Whether the computer (white) made zero or more moves, with red passing between them,
    that turn `before` into `after`."""
    frontier = [before]
    for _ in range(64):
        if after in frontier:
            return True
        following = []
        for board in frontier:
            if moves(board, 1) and board is not before:
                continue  # red could move: the computer's turn had ended
            for x, y in moves(board, 2):
                following.append(played(board, x, y, 2))
        if not following:
            return False
        frontier = following
    return False


def result_box():
    for window in app:
        try:
            if window.name == "Tekkoro" and window.getRole() in (
                    pyatspi.ROLE_DIALOG, pyatspi.ROLE_ALERT, pyatspi.ROLE_FRAME, pyatspi.ROLE_WINDOW):
                text = find(window, lambda n: "ゲーム終了" in (n.name or ""))
                if text is not None:
                    return window, text.name
        except Exception:
            continue
    return None


def settled(previous):
    """The board once the computer has answered: red's turn and names that stay."""
    if status_text() != RED_TURN and result_box() is None:
        return None
    first = read_board()
    pump(0.3)
    second = read_board()
    if first != second or (first == previous and result_box() is None):
        return None
    return second


# 1. The position after load, as the names tell it.
start = {square: 0 for square in read_board()}
start.update({(4, 5): 1, (5, 4): 1, (4, 4): 2, (5, 5): 2})
# Laid out before the program is on the bus at all: a window still being made (a box that came
# up inside it once held it for as long as the box stayed) shows here as empty cells.
board = read_board()
if board != start:
    fail("the names do not show the starting position: %r" % sorted(
        (square, value) for square, value in board.items() if value != start[square]))
print("64 cells named, e.g. %r, %r" % (grid.getAccessibleAt(4, 3).name, grid.getAccessibleAt(0, 0).name))
shoot("atspi_board_after_load.png")

# 2a. The computer's level, when one is given: 設定 → ﾚﾍﾞﾙ → the level, by the mnemonics, and
# the item's check mark read back through AT-SPI.
LEVEL = os.environ.get("ATSPI_LEVEL")
if LEVEL:
    caption = {"0": "入門(0)", "1": "初級(1)", "2": "中級(2)", "3": "上級(3)", "4": "名人(4)"}[LEVEL]

    def level_checked():
        item = find(app, lambda n: n.name == caption and n.getRole() in (
            pyatspi.ROLE_CHECK_MENU_ITEM, pyatspi.ROLE_RADIO_MENU_ITEM, pyatspi.ROLE_MENU_ITEM))
        return item is not None and item.getState().contains(pyatspi.STATE_CHECKED)

    for attempt in range(3):
        key("alt+s")
        pump(1.0)
        key("l")
        pump(1.0)
        key(LEVEL)
        pump(1.0)
        if level_checked():
            break
        key("Escape", "Escape", "Escape")
        pump(1.0)
    else:
        fail("the level %s was not chosen by the keyboard" % caption)
    print("level %s chosen by the keyboard" % caption)


# 2. Start a game against the computer from the menu by its mnemonics.
def started():
    end = time.monotonic() + 10
    while time.monotonic() < end:
        if status_text() == RED_TURN:
            return True
        pump(0.05)
    return False


def board_focused():
    """Whether the board has told of its focus cell (4, 4) taking the focus."""
    return any("focus" in e[0] and e[2] == "4 の 4、白" for e in events)


# On a busy machine the menu may open after the mnemonic key has gone: close what is open and
# try again. A try that was only slow may still start the game; then no key is sent again
# (Alt+F would open a menu that nothing closes, and the board would never get the keyboard
# back), and the events of that start are kept.
del events[:]
for attempt in range(3):
    if status_text() == RED_TURN:
        break
    key("alt+f")
    pump(1.0)
    key("s")
    if started():
        break
    key("Escape", "Escape")
    pump(1.0)
else:
    fail("timed out waiting for red's turn in the status text")
# The signal may come a little after the new text can be read; on a busy machine the first
# may even go out before the program has learnt of our listener. The game's later turns are
# announced all the same: checked after the game.
end = time.monotonic() + 30
while RED_TURN not in status_heard and time.monotonic() < end:
    pump(0.05)
# The menu closes and hands the keyboard back to the board, which tells of its focus cell: only
# then do arrow keys reach it. A key sent earlier goes to the closing menu and is lost.
wait_for("the board's focus cell after the menu", board_focused)

# 3. The whole game by keys: walk the focus cell to a legal square and press Space.
focus = (4, 4)
turns = 0
while True:
    box = result_box()
    if box is not None:
        break
    options = moves(board, 1)
    if not options:
        fail("red to move without a legal square: %r" % board)
    # The move that turns the most stones, the first such from the bottom left.
    target = max(sorted(options, key=lambda s: (s[1], s[0])), key=lambda s: len(flips(board, *s, 1)))
    del events[:]
    path = []
    dx, dy = target[0] - focus[0], target[1] - focus[1]
    path += ["Right" if dx > 0 else "Left"] * abs(dx)
    path += ["Up" if dy > 0 else "Down"] * abs(dy)
    if turns == 0 and not path:
        path = ["Left", "Right"]
    if path:
        key(*path)
    focus = target
    wait_for("the focus on %r" % (target,), lambda: any(
        e[2] == "%d の %d、空き" % target and "focus" in e[0] for e in events))
    if turns == 0:
        shoot("atspi_board_focus_mark.png")
    expected_red = played(board, target[0], target[1], 1)
    key("space")

    def answered():
        # The window answers during the move's pauses too: the names are read once the program
        # has told the end of the turn cycle, in one notification ending on the turn to come.
        told = any(e[0].startswith("object:property-change:accessible-name") and e[2]
                   and e[2] != RED_TURN and e[2].endswith(RED_TURN) for e in events)
        return settled(board) if told or result_box() is not None else None

    after = wait_for("the computer's answer", answered, 120)
    if not reachable_by_white(expected_red, after):
        fail("after red %r the names show a position no computer move gives: %r" % (target, after))
    changed = {s for s in board if board[s] != after[s]}
    told = {"%d の %d、%s" % (x, y, {1: "赤", 2: "白"}[after[(x, y)]]) for x, y in changed}

    def unheard():
        heard = {e[2] for e in events if e[0].startswith("object:property-change:accessible-name")}
        return told - heard

    end = time.monotonic() + 60
    while unheard() and time.monotonic() < end:
        pump(0.05)
    if unheard():
        fail("no name-change event for %s" % sorted(unheard()))
    board = after
    turns += 1
    if turns == 1:
        shoot("atspi_board_after_first_move.png")
    print("turn %d: red %r, %d stones changed, status %r" % (turns, target, len(changed), status_text()))
    if turns > 64:
        fail("the game does not end")

window, text = box
red = sum(1 for v in board.values() if v == 1)
white = sum(1 for v in board.values() if v == 2)
# The counts are right-aligned in two places.
if not re.search(r"先手\(赤\)： *%d個．" % red, text) or not re.search(r"後手\(白\)： *%d個．" % white, text):
    fail("result %r does not match the board the names show (%d red, %d white)" % (text, red, white))
pump(0.5)
shoot("atspi_board_result.png", "root")  # the box above the board
print("result box after %d turns: %r" % (turns, text.replace("\n", " / ")))
boxes = subprocess.run(["xdotool", "search", "--all", "--pid", str(PID), "--name", "^Tekkoro$"],
                       capture_output=True, text=True).stdout.split()
if not boxes:
    fail("the result box has no window of its own")
key("Return", window=boxes[0])
wait_for("the result box to close", lambda: result_box() is None)
if status_text() != "":
    fail("status after the game: %r" % status_text())
if set(TURN_TEXTS) - status_heard:
    fail("the status text's turns were never announced: heard only %r" % sorted(status_heard))
print("all checks passed")
