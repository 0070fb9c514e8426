# SPDX-License-Identifier: MIT
# A peer that only speaks the messages and publishes nothing: it answers a RUNCHECK addressed to
# it with RUNNING and, given --accept, a letter with a RESPONSE that accepts it (ﾉｰﾏﾙ, the peer
# moves first), both from the sending port to the receiving port of the datagram's source. It
# prints the command word of every datagram it receives.
#   python3 plain_peer.py NAME [--accept]
import socket
import sys

name = sys.argv[1]
accept = "--accept" in sys.argv[2:]
receive = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
receive.bind(("0.0.0.0", 1002))
send = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
send.bind(("0.0.0.0", 1001))
while True:
    data, (address, _) = receive.recvfrom(65536)
    fields = data.decode("utf-8", "replace").split(",")
    print(fields[0], flush=True)
    if len(fields) < 3 or fields[1] != name:
        continue
    if fields[0] == "RUNCHECK":
        send.sendto(("RUNNING," + fields[2] + "," + name).encode(), (address, 1002))
    elif fields[0] == "CHALLENGER" and accept:
        send.sendto(("RESPONSE," + fields[2] + "," + name + ",1,1,1,yes").encode(), (address, 1002))
