# SPDX-License-Identifier: MIT
# A peer that only speaks the messages and publishes nothing: it answers a RUNCHECK addressed to
# it with RUNNING and, given --accept, a letter with a RESPONSE that accepts it (ﾉｰﾏﾙ, the peer
# moves first), both from the sending port to the receiving port of the datagram's source. It
# prints every datagram it receives: the command word, or for a RESPONSE the whole of it.
# Given --play, it accepts with the challenger moving first, on the board pattern --pattern N
# (ﾉｰﾏﾙ unless given), and plays white: each move it is sent is answered with its first legal
# move (the lowest cell), as often as red must pass.
# An accepting peer declines a letter whose message is "no" (pattern ｺﾒ, the peer moving first,
# with the message "not now").
# A datagram "LETTER,<addressee>,<message>" to its port 1003 makes it send that addressee a
# challenge letter with that message, to the receiving port of the datagram's source.
#   python3 plain_peer.py NAME [--accept | --play [--pattern N]]
import os
import select
import socket
import sys

name = sys.argv[1]
options = sys.argv[2:]
play = "--play" in options
accept = "--accept" in options or play
pattern = int(options[options.index("--pattern") + 1]) if "--pattern" in options else 1
# The squares each pattern walls off.
WALLS = {1: [], 2: [(1, 1), (8, 1), (1, 8), (8, 8)],
         3: [(2, 1), (1, 2), (7, 1), (8, 2), (1, 7), (2, 8), (8, 7), (7, 8)],
         4: [(2, 2), (7, 2), (2, 7), (7, 7)]}
receive = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
receive.bind(("0.0.0.0", 1002))
send = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
send.bind(("0.0.0.0", 1001))
control = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
control.bind(("0.0.0.0", 1003))
board = None
if play:
    sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
    from atspi_client import RED, WHITE, moves, played
while True:
    ready, _, _ = select.select([receive, control], [], [])
    if control in ready:
        data, (address, _) = control.recvfrom(65536)
        command, _, rest = data.decode("utf-8", "replace").partition(",")
        to, _, message = rest.partition(",")
        if command == "LETTER":
            send.sendto(("CHALLENGER,%s,%s,%s" % (to, name, message)).encode(), (address, 1002))
            print("sent a letter to " + to, flush=True)
    if receive not in ready:
        continue
    data, (address, _) = receive.recvfrom(65536)
    text = data.decode("utf-8", "replace")
    fields = text.split(",")
    print(text if fields[0] == "RESPONSE" else fields[0], flush=True)
    if len(fields) < 3 or fields[1] != name:
        continue
    if fields[0] == "RUNCHECK":
        send.sendto(("RUNNING," + fields[2] + "," + name).encode(), (address, 1002))
    elif fields[0] == "CHALLENGER" and accept and fields[3:] == ["no"]:
        send.sendto(("RESPONSE,%s,%s,2,3,1,not now" % (fields[2], name)).encode(), (address, 1002))
    elif fields[0] == "CHALLENGER" and accept:
        side = 2 if play else 1
        send.sendto(("RESPONSE,%s,%s,1,%d,%d,yes" % (fields[2], name, pattern if play else 1, side))
                    .encode(), (address, 1002))
        if play:
            board = {(x, y): 0 for x in range(1, 9) for y in range(1, 9)}
            board.update({square: -1 for square in WALLS[pattern]})
            board.update({(4, 4): WHITE, (5, 5): WHITE, (4, 5): RED, (5, 4): RED})
    elif fields[0] == "PUT" and board is not None and len(fields) >= 4:
        cell = int(fields[3]) - 1
        board = played(board, cell % 8 + 1, cell // 8 + 1, RED)
        while True:
            choices = sorted(moves(board, WHITE), key=lambda square: (square[1], square[0]))
            if not choices:
                break
            x, y = choices[0]
            board = played(board, x, y, WHITE)
            print("PUT %d %d" % (x, y), flush=True)
            send.sendto(("PUT,%s,%s,%d" % (fields[2], name, (y - 1) * 8 + x)).encode(),
                        (address, 1002))
            if moves(board, RED):
                break
