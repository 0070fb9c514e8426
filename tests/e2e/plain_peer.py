# SPDX-License-Identifier: MIT
# A peer that only speaks the messages and publishes nothing: it answers a RUNCHECK addressed to
# it with RUNNING and, given --accept, a letter with a RESPONSE that accepts it (ﾉｰﾏﾙ, the peer
# moves first), both from the sending port to the receiving port of the datagram's source. It
# prints the command word of every datagram it receives.
# Given --play, it accepts with the challenger moving first, and plays white: each move it is
# sent is answered with its first legal move (the lowest cell), as often as red must pass.
#   python3 plain_peer.py NAME [--accept | --play]
import os
import socket
import sys

name = sys.argv[1]
play = "--play" in sys.argv[2:]
accept = "--accept" in sys.argv[2:] or play
receive = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
receive.bind(("0.0.0.0", 1002))
send = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
send.bind(("0.0.0.0", 1001))
board = None
if play:
    sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
    from atspi_client import RED, WHITE, moves, played
while True:
    data, (address, _) = receive.recvfrom(65536)
    fields = data.decode("utf-8", "replace").split(",")
    print(fields[0], flush=True)
    if len(fields) < 3 or fields[1] != name:
        continue
    if fields[0] == "RUNCHECK":
        send.sendto(("RUNNING," + fields[2] + "," + name).encode(), (address, 1002))
    elif fields[0] == "CHALLENGER" and accept:
        side = 2 if play else 1
        send.sendto(("RESPONSE,%s,%s,1,1,%d,yes" % (fields[2], name, side)).encode(),
                    (address, 1002))
        if play:
            board = {(x, y): 0 for x in range(1, 9) for y in range(1, 9)}
            board.update({(4, 4): WHITE, (5, 5): WHITE, (4, 5): RED, (5, 4): RED})
    elif fields[0] == "PUT" and board is not None and len(fields) >= 4:
        cell = int(fields[3]) - 1
        board = played(board, cell % 8 + 1, cell // 8 + 1, RED)
        while True:
            options = sorted(moves(board, WHITE), key=lambda square: (square[1], square[0]))
            if not options:
                break
            x, y = options[0]
            board = played(board, x, y, WHITE)
            print("PUT %d %d" % (x, y), flush=True)
            send.sendto(("PUT,%s,%s,%d" % (fields[2], name, (y - 1) * 8 + x)).encode(),
                        (address, 1002))
            if moves(board, RED):
                break
