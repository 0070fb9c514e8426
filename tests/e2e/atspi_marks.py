#!/usr/bin/python3
# SPDX-License-Identifier: MIT
# The help at the board as a screen reader meets it, through AT-SPI: with 置ける場所を表示 on,
# the cells where red may play are named so and the turn's notification gives their count; a
# move, a take-back (待った) and a hint (ヒント) are each told in a notification.
#   atspi_marks.py <tekkoro pid> <board window id> <artefact folder>
import os
import re
import subprocess
import sys

import pyatspi
from gi.repository import Atspi

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from atspi_client import application, cell_name, find, moves, played, pump
from atspi_client import wait_for as wait_within

PID, WINDOW, ARTEFACTS = int(sys.argv[1]), sys.argv[2], sys.argv[3]
CONTENT = {"赤": 1, "白": 2, "空き": 0, "壁": -1}


def fail(message):
    print("FAIL:", message, file=sys.stderr)
    shoot("marks_atspi_failure.png")
    sys.exit(1)


def shoot(name):
    subprocess.run(["import", "-window", WINDOW, os.path.join(ARTEFACTS, name)], check=False)


def wait_for(what, predicate, seconds=60):
    return wait_within(what, predicate, seconds, fail)


# The notifications shown, by name, in order: what a screen reader says unasked.
notices = []


def on_showing(event):
    try:
        if event.detail1 and event.source.getRole() == pyatspi.ROLE_NOTIFICATION:
            notices.append(event.source.name)
    except Exception:  # the source went away
        pass


pyatspi.Registry.registerEventListener(on_showing, "object:state-changed:showing")

app = wait_for("the program on the AT-SPI bus", lambda: application(PID))
pump(1.0)
Atspi.Accessible.clear_cache(app)
frame = wait_for("the board window", lambda: find(app, lambda n: n.name == "ﾃｯｺﾛ"))
table = wait_for("the board", lambda: find(frame, lambda n: n.name == "盤"))
grid = table.queryTable()


def item(caption):
    """A menu item by its caption, found in the window's tree."""
    roles = (pyatspi.ROLE_MENU_ITEM, pyatspi.ROLE_CHECK_MENU_ITEM, pyatspi.ROLE_RADIO_MENU_ITEM)
    return wait_for("the menu item " + caption, lambda: find(
        frame, lambda n: n.getRole() in roles and (n.name or "").startswith(caption)))


def press(caption):
    node = item(caption)
    action = node.queryAction()
    for i in range(action.nActions):
        if action.getName(i) in ("press", "click", "activate", "Press", "Click"):
            action.doAction(i)
            return
    action.doAction(0)


def names():
    """Every cell's name, as {(x, y): name}."""
    Atspi.Accessible.clear_cache(table)
    return {(x, y): cell_name(grid, x, y) for x in range(1, 9) for y in range(1, 9)}


def board_of(named):
    board = {}
    for (x, y), name in named.items():
        parts = name.split("、")
        if parts[0] != "%d の %d" % (x, y) or parts[1] not in CONTENT:
            fail("cell (%d, %d) is named %r" % (x, y, name))
        board[(x, y)] = CONTENT[parts[1]]
    return board


def check_marks(named, side=1):
    """The cells named playable are exactly the legal ones of `side`; returns them."""
    board = board_of(named)
    legal = set(moves(board, side))
    said = {square for square, name in named.items() if "、置けます" in name}
    if said != legal:
        fail("cells named playable %r, legal %r" % (sorted(said), sorted(legal)))
    for square in legal:
        if not named[square].startswith("%d の %d、空き、置けます" % square):
            fail("a playable cell is named %r" % named[square])
    return board, legal


def notice(what, predicate):
    return wait_for(what, lambda: next((n for n in notices if predicate(n)), None))


def turn_notice(count):
    return "先手(赤)の番です．置ける場所は %d か所です．" % count


# 1. The marks chosen before the game: nothing is said or marked until the game starts.
press("置ける場所を表示")
wait_for("the marks item checked", lambda: item("置ける場所を表示").getState().contains(
    pyatspi.STATE_CHECKED))
if any("置けます" in name for name in names().values()):
    fail("cells are named playable before a game")
del notices[:]
press("開始")
said = notice("the turn with its count", lambda n: n.startswith("先手(赤)の番です．"))
if said != turn_notice(4):
    fail("the first turn is said as %r" % said)
named = wait_for("the marks in the names", lambda: (lambda n: n if any(
    "置けます" in v for v in n.values()) else None)(names()))
board, legal = check_marks(named)
print("turn notice %r; playable cells named, e.g. %r" % (said, named[min(legal)]))
shoot("marks_atspi_start.png")

# 2. A move by the cell's own action: the computer answers, then red's new count is said.
del notices[:]
target = min(legal)
cell = grid.getAccessibleAt(8 - target[1], target[0] - 1)
cell.queryAction().doAction(0)
said = notice("red's turn after the computer's answer",
              lambda n: "置き、" in n and n.endswith("か所です．"))
count = int(re.search(r"置ける場所は (\d+) か所です．$", said).group(1))
named = wait_for("the names after the answer", lambda: (lambda n: n if board_of(n) != board and
                 sum("置けます" in v for v in n.values()) == count else None)(names()))
after, legal_after = check_marks(named)
if len(legal_after) != count:
    fail("%d cells named playable, %d said" % (len(legal_after), count))
if after == played(board, target[0], target[1], 1):
    fail("the computer did not answer")
print("after red %r: %r" % (target, said))

# 3. A take-back: both moves go, and the start's count is said again.
del notices[:]
press("待った")
said = notice("the take-back", lambda n: n.startswith("待ったで "))
if said != "待ったで 2 手戻しました．" + turn_notice(4):
    fail("the take-back is said as %r" % said)
named = wait_for("the start in the names", lambda: (lambda n: n if board_of(n) == board else None)(
    names()))
check_marks(named)
print("take-back: %r" % said)

# 4. A hint: said, and its cell named so; it is one of the playable cells.
del notices[:]
press("ヒント")
said = wait_for("the hint", lambda: next((n for n in notices if n.startswith("ヒントは ")), None), 240)
place = re.fullmatch(r"ヒントは (\d) の (\d) です．", said)
if not place:
    fail("the hint is said as %r" % said)
square = (int(place.group(1)), int(place.group(2)))
if square not in legal:
    fail("the hint %r is not a legal move" % (square,))
named = wait_for("the hint in its cell's name", lambda: (lambda n: n if n[square].endswith(
    "、置けます、ヒント") else None)(names()))
shoot("marks_atspi_hint.png")
print("hint: %r, cell named %r" % (said, named[square]))
print("all checks passed")
