#!/usr/bin/python3
# SPDX-License-Identifier: MIT
# Plays a short game against the computer by keys while Orca speaks it, and checks every line a
# blind player needs against what the board shows (read through AT-SPI): the focus cell at the
# start and after a box, the one cell of each arrow key, each move with its stones turned, the
# computer's replies, the pass, whose turn it is and the result. Then, given a peer (ORCA_PEER),
# a match with it, challenged through the window: red's moves and the peer's replies.
#   orca_speech.py <tekkoro pid> <board window id> <artefact folder> <file of spoken texts>
import gettext
import locale
import os
import re
import socket
import subprocess
import sys
import unicodedata

import gi
import pyatspi
from gi.repository import Atspi

gi.require_version("Atk", "1.0")
from gi.repository import Atk  # noqa: E402

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from atspi_client import (RED, WHITE, application, cell_name as grid_cell_name, find,
                          flips, moves, played, pump, read_board as grid_board)
from atspi_client import wait_for as wait_within

PID, WINDOW, ARTEFACTS, SPOKEN = int(sys.argv[1]), sys.argv[2], sys.argv[3], sys.argv[4]
SIDE = {RED: "先手(赤)", WHITE: "後手(白)"}
# With the corners walled (ﾊﾞｯﾃﾝ) these red moves against the computer end the game 0 to 19,
# red passing once before the last white stone.
RED_MOVES = [(3, 4), (3, 2), (6, 6), (2, 2), (4, 6), (3, 6), (2, 5)]
heard_log = []
# Orca says its words in the desktop's language: roles as ATK names them, the rest its own.
locale.setlocale(locale.LC_ALL, "")
ORCA_WORDS = gettext.translation("orca", "/usr/share/locale", fallback=True)
FRAME, NOTIFICATION = (Atk.role_get_localized_name(Atk.role_for_name(role))
                       for role in ("frame", "notification"))
CHECKED = ORCA_WORDS.pgettext("checkbox", "checked")
ORCA_STARTED = ORCA_WORDS.gettext("Screen reader on.").rstrip(".")


def fail(message):
    print("FAIL:", message, file=sys.stderr)
    print("spoken so far:\n  " + "\n  ".join(spoken()), file=sys.stderr)
    subprocess.run(["import", "-window", "root", os.path.join(ARTEFACTS, "orca_failure.png")],
                   check=False)
    sys.exit(1)


def plain(text):
    """A text as the speech module gets it: Orca hands on half-width kana and full-width marks
    in their compatibility forms, and closes an utterance with a full stop."""
    return unicodedata.normalize("NFKC", text).strip().rstrip(".").strip()


def spoken():
    with open(SPOKEN, encoding="utf-8") as f:
        return [line.rstrip("\n") for line in f if line.strip()]


def wait_for(what, predicate, seconds=60, must=True):
    return wait_within(what, predicate, seconds, fail if must else None)


def key(*names):
    # To whatever has the keyboard: giving it to the board again would close an open menu.
    subprocess.run(["xdotool", "key", "--delay", "30", *names], check=True)


def menu(*steps):
    """Keys into the menus, each once Orca has said the item that the one before it reached: a
    key sent before its menu is up would go elsewhere. A menu that closes as it opens (the
    window taking the keyboard just then, on a busy machine) is closed and tried again. Returns
    where the last step's speech began."""
    for attempt in range(3):
        for name, item in steps:
            mark = len(spoken())
            key(name)
            if hear("Orca saying what %s reached" % name, mark, item, 30, attempt == 2) is None:
                key("Escape", "Escape")
                pump(1.0)
                break
        else:
            return mark
    return mark


def said_since(mark):
    return [plain(line) for line in spoken()[mark:]]


def hear(what, mark, wanted, seconds=60, must=True):
    """Waits until the lines spoken since `mark` hold `wanted` (plain text); returns their
    index. A notification is said with its role first."""
    want = plain(wanted)

    def found():
        for i, line in enumerate(said_since(mark)):
            if line == want or line == NOTIFICATION + " " + want:
                return i + 1
        return None

    at = wait_for(what + ": " + repr(want), found, seconds, must)
    return None if at is None else mark + at - 1


if locale.getlocale()[0] == "ja_JP" and NOTIFICATION == "notification":
    fail("a Japanese desktop, and still English role words: the locale did not take")


def move_line(board, x, y, side):
    return "%sが %d の %d に置き、%d個返しました．" % (SIDE[side], x, y, len(flips(board, x, y, side)))


def replies(before, after):
    """What the computer said by its moves between red's move (`before`) and `after`: its
    moves, with red's passes between them, as the lines a player must hear; None when no
    sequence of moves gives `after`."""
    if before == after:
        return []
    for x, y in moves(before, WHITE):
        board = played(before, x, y, WHITE)
        if moves(board, RED) and board != after:
            continue  # red could move: the computer's turn would have ended here
        rest = replies(board, after)
        if rest is not None:
            lines = [move_line(before, x, y, WHITE)]
            if rest and moves(board, WHITE):
                lines.append("%sが手詰まりです．" % SIDE[RED])
            return lines + rest
    return None


app = wait_for("the program on the AT-SPI bus", lambda: application(PID))
pump(1.0)
Atspi.Accessible.clear_cache(app)
frame = wait_for("the board window", lambda: find(app, lambda n: n.name == "ﾃｯｺﾛ"))
board_node = wait_for("the board", lambda: find(frame, lambda n: n.name == "盤"))
grid = board_node.queryTable()
status_bar = find(frame, lambda n: n.getRole() == pyatspi.ROLE_STATUS_BAR)
status_label = status_bar[0]


def status_text():
    Atspi.Accessible.clear_cache(status_label)
    return status_label.name


def cell_name(x, y):
    return grid_cell_name(grid, x, y)


def read_board():
    return grid_board(board_node, grid, fail)


def result_box():
    for window in app:
        try:
            if window.name == "Tekkoro":
                text = find(window, lambda n: "ゲーム終了" in (n.name or ""))
                if text is not None:
                    return text.name
        except Exception:
            continue
    return None


# 1. Orca is on, and knows the window (started after the program, it must still hear it).
wait_for("Orca to start", lambda: ORCA_STARTED in " ".join(spoken()))
mark = len(spoken())
subprocess.run(["xdotool", "windowfocus", "--sync", WINDOW], check=False, stderr=subprocess.DEVNULL)
hear("the board window taking the focus", mark, "ﾃｯｺﾛ " + FRAME)
hear("the board's focus cell when the window takes the focus", mark, "4 の 4、白")
# The corners walled; the board has the focus again when its focus cell is said.
menu(("alt+s", "常に手前に表示(T) " + CHECKED), ("t", "ﾉｰﾏﾙ(N) " + CHECKED), ("b", "4 の 4、白"))
wait_for("the walled corners", lambda: cell_name(1, 1) == "1 の 1、壁")

# 2. Start: the focus cell and red's turn.
mark = menu(("alt+f", "開始(S)"), ("s", "先手(赤)の番です．"))
wait_for("red's turn in the status bar", lambda: status_text() == "先手(赤)の番です．")
first = hear("the focus cell at the start", mark, cell_name(4, 4))
hear("red's turn at the start", mark, "先手(赤)の番です．")
print("start: %r" % said_since(mark))

# 3. The arrow keys, each the one focused cell.
focus = (4, 4)
for arrow, (dx, dy) in (("Left", (-1, 0)), ("Up", (0, 1)), ("Down", (0, -1)), ("Right", (1, 0))):
    mark = len(spoken())
    key(arrow)
    focus = (focus[0] + dx, focus[1] + dy)
    at = hear("the cell after %s" % arrow, mark, cell_name(*focus))
    pump(0.5)
    cells = [line for line in said_since(mark) if re.match(r"^\d の \d、", line)]
    if cells != [plain(cell_name(*focus))]:
        fail("after %s Orca read the cells %r, not only %r" % (arrow, cells, cell_name(*focus)))
    print("%s: %r" % (arrow, said_since(mark)))

# 4. The game: each red move, the computer's reply, the pass, the turn or the result.
board = read_board()
passes = 0
for number, target in enumerate(RED_MOVES, 1):
    if target not in moves(board, RED):
        fail("red move %d %r is not legal on the board the cells show: %r" % (number, target, board))
    path = ["Right" if target[0] > focus[0] else "Left"] * abs(target[0] - focus[0])
    path += ["Up" if target[1] > focus[1] else "Down"] * abs(target[1] - focus[1])
    if path:
        mark = len(spoken())
        key(*path)
        hear("the focus cell %r" % (target,), mark, cell_name(*target))
    focus = target
    expected = [move_line(board, *target, RED)]
    after_red = played(board, *target, RED)
    mark = len(spoken())
    key("space")
    # The cycle's lines are said once it has ended: the board then shows where it ended.
    own = plain(expected[0])
    wait_for("move %d said: %r" % (number, own), lambda: any(
        line.startswith(own) or line.startswith(NOTIFICATION + " " + own) for line in said_since(mark)),
        120)
    after = read_board()
    lines = replies(after_red, after)
    if lines is None:
        fail("after red %r the cells show a position no computer reply gives: %r" % (target, after))
    expected += lines
    passes += sum(1 for line in lines if line.endswith("手詰まりです．"))
    box = result_box()
    if box is None:
        expected.append(status_text())
    text = "".join(expected)
    hear("move %d" % number, mark, text)
    pump(0.5)
    heard = said_since(mark)
    if heard.count(plain(text)) + heard.count(NOTIFICATION + " " + plain(text)) != 1:
        fail("move %d was said %r times: %r" % (number, heard.count(plain(text)), heard))
    print("move %d: %r" % (number, heard))
    heard_log.append(heard)
    board = after
    if box is not None:
        break
else:
    fail("the game has not ended after %d red moves" % len(RED_MOVES))

# 5. The result box is read with its text; the counts are the board's.
red = sum(1 for v in board.values() if v == RED)
white = sum(1 for v in board.values() if v == WHITE)
if not re.search(r"先手\(赤\)： *%d個．" % red, box) or not re.search(r"後手\(白\)： *%d個．" % white, box):
    fail("result %r does not match the board (%d red, %d white)" % (box, red, white))
# No window manager here gives the new box the keyboard: the test does, as one would.
boxes = wait_for("the result box's window", lambda: subprocess.run(
    ["xdotool", "search", "--all", "--pid", str(PID), "--name", "^Tekkoro$"],
    capture_output=True, text=True).stdout.split())
subprocess.run(["xdotool", "windowfocus", "--sync", boxes[0]], check=False,
               stderr=subprocess.DEVNULL)
# Orca says the box, then the OK button's focus, each line once.
for line in box.split("\n"):
    if line.strip():
        hear("the result line %r" % line, mark, line, 20)
pump(1.0)
heard = said_since(mark)
for line in box.split("\n"):
    if line.strip() and heard.count(plain(line)) != 1:
        fail("the result line %r was said %d times: %r" % (line, heard.count(plain(line)), heard))
if not passes:
    fail("red never had to pass: nothing showed whether a pass is said")
print("result: %r" % said_since(mark))

# 6. The box closed: the focus is on a cell again, and Orca says which.
mark = len(spoken())
subprocess.run(["xdotool", "key", "Return"], check=True)
wait_for("the result box to close", lambda: result_box() is None)
# The keyboard back to the board, as a window manager gives it when a box closes.
subprocess.run(["xdotool", "windowfocus", "--sync", WINDOW], check=False, stderr=subprocess.DEVNULL)
hear("the focus cell after the box", mark, cell_name(*focus))
print("after the box: %r" % said_since(mark))


# 7. The LAN windows by keys, then a match with another computer (BRAVO, when the script gives
# one). BRAVO's part is played by plain_peer.py: it sends a letter when told to on its port
# 1003, declines a letter that says "no", and accepts any other on ﾀﾝﾎﾞ with the challenger
# moving first; then it plays white. Red's move is said as the board waits for BRAVO, and
# BRAVO's reply as the computer's was.
DIALOG, PUSH_BUTTON, PANEL, TEXT, RADIO = (
    Atk.role_get_localized_name(Atk.role_for_name(role))
    for role in ("dialog", "push button", "panel", "text", "radio button"))
READ_ONLY = ORCA_WORDS.pgettext("text", "read only")
SELECTED = ORCA_WORDS.pgettext("radiobutton", "selected")
PEER = os.environ.get("ORCA_PEER")


def lan_windows():
    return subprocess.run(
        ["xdotool", "search", "--all", "--onlyvisible", "--pid", str(PID), "--name", "^挑戦状$"],
        capture_output=True, text=True).stdout.split()


def new_lan_window(what, before):
    """Waits for a window titled 挑戦状 that was not open before, and gives it the keyboard as a
    window manager would (none runs here). Returns it and where the speech of its focus began."""
    window = wait_for(what, lambda: [w for w in lan_windows() if w not in before])[0]
    mark = len(spoken())
    subprocess.run(["xdotool", "windowfocus", "--sync", window], check=False,
                   stderr=subprocess.DEVNULL)
    return window, mark


def press(what, keys, *wanted):
    """Sends `keys` (a list) and waits for each line of `wanted`, in order; returns the index
    past the last one and prints what was said."""
    mark = len(spoken())
    key(*keys)
    at = mark
    for line in wanted:
        at = hear("%s: %s" % (what, line), at, line) + 1
    print("%s: %r" % (what, said_since(mark)))
    return at


def title_heard(what):
    # Orca's title command (Insert, the Orca key of the desktop layout, with keypad Enter).
    press("%s, Orca's title command" % what, ["Insert+KP_Enter"], "挑戦状")


def closed_by_escape(what, window):
    key("Escape")
    wait_for("%s closed by Escape" % what, lambda: window not in lan_windows())


def flat_review(what):
    # Flat review: the current line, then the next ones (keypad 8 and 9 with NumLock off).
    press("%s, flat review" % what, ["KP_Up", "KP_Page_Up", "KP_Page_Up"])


def peer_received(text):
    with open(os.path.join(ARTEFACTS, "peer.log"), encoding="utf-8") as f:
        return text in f.read().split("\n")


def challenge(message):
    """Sends BRAVO a letter through the challenge window by keys; returns when it has closed."""
    subprocess.run(["xdotool", "windowfocus", "--sync", WINDOW], check=False,
                   stderr=subprocess.DEVNULL)
    menu(("alt+f", "開始(S)"))
    mark = len(spoken())
    key("c")
    window = wait_for("the challenge window", lambda: lan_windows())[0]
    hear("the challenge window's title and role", mark, "挑戦状 " + DIALOG)
    hear("the challenge window's list", mark, "対戦できるコンピュータ")
    wait_for("%s in the challenge window's list" % PEER, lambda: find(
        app, lambda n: n.name == PEER and n.getRole() == pyatspi.ROLE_LIST_ITEM))
    press("↓ in the list", ["Down"], PEER)
    press("Tab", ["Tab"], "更新 " + PUSH_BUTTON)
    press("Tab", ["Tab"], "送信メッセージ " + TEXT)
    subprocess.run(["xdotool", "type", "--delay", "30", message], check=True)
    press("Tab", ["Tab"], "送る " + PUSH_BUTTON)
    key("space")
    wait_for("the challenge window to close on 送る", lambda: window not in lan_windows())


if PEER:
    # The challenge window: its title, and Escape closes it.
    subprocess.run(["xdotool", "windowfocus", "--sync", WINDOW], check=False,
                   stderr=subprocess.DEVNULL)
    menu(("alt+f", "開始(S)"))
    mark = len(spoken())
    key("c")
    window = wait_for("the challenge window", lambda: lan_windows())[0]
    hear("the challenge window's title and role", mark, "挑戦状 " + DIALOG)
    hear("the challenge window's list", mark, "対戦できるコンピュータ")
    print("challenge window: %r" % said_since(mark))
    title_heard("the challenge window")
    closed_by_escape("the challenge window", window)

    # A letter from BRAVO: who sent it, its title, its text line by line on 開封, and a reply
    # by keys: accept, ﾀﾝﾎﾞ, 後手.
    before = lan_windows()
    with socket.socket(socket.AF_INET, socket.SOCK_DGRAM) as control:
        control.sendto("LETTER,ALPHA,いざ勝負\n受けてみよ".encode(),
                       (socket.gethostbyname(PEER), 1003))
    window, mark = new_lan_window("the letter from %s" % PEER, before)
    hear("the letter's arrival", mark, "挑戦状 %s %s から挑戦状が届きました" % (DIALOG, PEER))
    hear("the letter's sealed button", mark, "開封 " + PUSH_BUTTON)
    print("a letter arrives: %r" % said_since(mark))
    title_heard("the letter")
    press("Space on 開封", ["space"], "受信メッセージ： %s %s" % (READ_ONLY, TEXT), "いざ勝負")
    press("↓ in the letter", ["Down"], "受けてみよ")
    press("Tab to the answer", ["Tab"], "まだ戦うときではない")
    press("↓ to accept", ["Down"], "返り討ちにしてくれるわ！")
    at = press("Tab to the pattern", ["Tab"], "桝目 " + PANEL, "ﾉｰﾏﾙ")
    for name in ("ﾊﾞｯﾃﾝ", "ｺﾒ", "ﾀﾝﾎﾞ"):
        at = press("→ to %s" % name, ["Right"], name)
    hear("ﾀﾝﾎﾞ selected", at, SELECTED + " " + RADIO)
    press("Tab to the side", ["Tab"], "先手／後手 " + PANEL, "先手")
    press("→ to 後手", ["Right"], "後手")
    press("Tab to the reply box", ["Tab"], "送信メッセージ " + TEXT)
    subprocess.run(["xdotool", "type", "--delay", "30", "ok"], check=True)
    press("Tab to 送る", ["Tab"], "送る " + PUSH_BUTTON)
    key("space")
    wait_for("the letter to close on 送る", lambda: window not in lan_windows())
    wait_for("%s to receive the accepting reply on ﾀﾝﾎﾞ with 後手" % PEER,
             lambda: peer_received("RESPONSE,%s,ALPHA,1,4,2,ok" % PEER))

    # A challenge that BRAVO declines: the reply says so.
    before = lan_windows()
    challenge("no")
    window, mark = new_lan_window("the declining reply", before)
    hear("the reply's arrival", mark, "挑戦状 %s %s から返事が届きました" % (DIALOG, PEER))
    hear("the reply's sealed button", mark, "開封 " + PUSH_BUTTON)
    print("a declining reply arrives: %r" % said_since(mark))
    title_heard("the declining reply")
    at = press("Space on 開封 in the declining reply", ["space"],
               "受信メッセージ： %s %s" % (READ_ONLY, TEXT), "not now", "挑戦は断られました．")
    if any("受け入れ" in line for line in said_since(mark)):
        fail("a declined challenge was said to be accepted: %r" % said_since(mark))
    flat_review("the declining reply")
    closed_by_escape("the declining reply", window)

    # A challenge that BRAVO accepts: the reply says so, with the pattern and this player's side;
    # the match starts at once.
    before = lan_windows()
    challenge("hi")
    window, mark = new_lan_window("the accepting reply", before)
    hear("the reply's arrival", mark, "挑戦状 %s %s から返事が届きました" % (DIALOG, PEER))
    hear("the reply's sealed button", mark, "開封 " + PUSH_BUTTON)
    print("an accepting reply arrives: %r" % said_since(mark))
    title_heard("the accepting reply")
    press("Space on 開封 in the accepting reply", ["space"],
          "受信メッセージ： %s %s" % (READ_ONLY, TEXT), "yes",
          "挑戦は受け入れられました．桝目：ﾀﾝﾎﾞ．あなた：先手．")
    flat_review("the accepting reply")
    closed_by_escape("the accepting reply", window)
    with open(os.path.join(ARTEFACTS, "program.err"), encoding="utf-8", errors="replace") as f:
        warnings = [line for line in f if "out of range" in line]
    if warnings:
        fail("the program warned while Orca read the letters: %r" % warnings[:3])

    start = {(x, y): 0 for x in range(1, 9) for y in range(1, 9)}
    start.update({(2, 2): -1, (7, 2): -1, (2, 7): -1, (7, 7): -1})  # ﾀﾝﾎﾞ
    start.update({(4, 4): WHITE, (5, 5): WHITE, (4, 5): RED, (5, 4): RED})
    wait_for("the match's start", lambda: read_board() == start)
    wait_for("red's turn in the match", lambda: status_text() == "先手(赤)の番です．")
    subprocess.run(["xdotool", "windowfocus", "--sync", WINDOW], check=False,
                   stderr=subprocess.DEVNULL)
    board = start
    for number in (1, 2):
        target = min(moves(board, RED), key=lambda square: (
            abs(square[0] - focus[0]) + abs(square[1] - focus[1]), square))
        path = ["Right" if target[0] > focus[0] else "Left"] * abs(target[0] - focus[0])
        path += ["Up" if target[1] > focus[1] else "Down"] * abs(target[1] - focus[1])
        mark = len(spoken())
        if path:
            key(*path)
        hear("the focus cell %r in the match" % (target,), mark, cell_name(*target))
        focus = target
        after_red = played(board, *target, RED)
        mark = len(spoken())
        key("space")
        # The window answers during the moves' pauses too: the cells are read once the reply's
        # cycle has been said, which ends on red's turn.
        red_turn = plain("先手(赤)の番です．")
        wait_for("%s's reply to match move %d" % (PEER, number), lambda: (
            status_text() == "先手(赤)の番です．"
            and any(line.endswith(red_turn) for line in said_since(mark))
            and read_board() not in (board, after_red)), 60)
        after = read_board()
        lines = replies(after_red, after)
        if lines is None:
            fail("after red %r the cells show a position no reply gives: %r" % (target, after))
        own = move_line(board, *target, RED)
        waiting = own + SIDE[WHITE] + "の番です．"
        reply = "".join(lines) + "先手(赤)の番です．"

        def said(text):
            heard = said_since(mark)
            return heard.count(plain(text)) + heard.count(NOTIFICATION + " " + plain(text))

        # A reply that comes while red's move is still drawn is said with it, in one notification,
        # as the computer's is.
        def told():
            return (said(waiting), said(reply), said(own + reply)) in ((1, 1, 0), (0, 0, 1))

        wait_for("red's match move %d and %s's reply, each once: %r then %r, or %r" % (
            number, PEER, waiting, reply, own + reply), told, 60)
        pump(0.5)
        if not told():
            fail("match move %d said again: %r" % (number, said_since(mark)))
        print("match move %d: %r" % (number, said_since(mark)))
        board = after
else:
    print("no peer given: the match is left out (its network needs root)")

print("all checks passed")
