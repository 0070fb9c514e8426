# SPDX-License-Identifier: MIT
# A stranger's flood of the game's DNS-SD service, for bench/discovery_flood.sh: COUNT services
# _tekkoro._udp announced in as few mDNS packets as fit, all at once, then again every 20 s.
#   ptr:   by a PTR record alone (no SRV, no TXT: a resolution never ends)
#   valid: PTR, SRV (port 1002 of HOST.local, at OWN_ADDRESS) and TXT compname=floodN
#   python3 mdns_flood.py ptr|valid COUNT OWN_ADDRESS [HOST]
import socket
import struct
import sys
import time

mode, count, own = sys.argv[1], int(sys.argv[2]), sys.argv[3]
host = sys.argv[4] if len(sys.argv) > 4 else "stranger"


def name(*labels):
    return b"".join(bytes([len(p)]) + p.encode() for p in labels) + b"\0"


def record(owner, kind, data, flush):
    cls = 0x8001 if flush else 0x0001
    return owner + struct.pack("!HHIH", kind, cls, 120, len(data)) + data


service_type = name("_tekkoro", "_udp", "local")
target = name(host, "local")
records = []
for i in range(count):
    instance = "flood%d" % i
    owner = name(instance, "_tekkoro", "_udp", "local")
    group = [record(service_type, 12, owner, False)]  # PTR
    if mode == "valid":
        group.append(record(owner, 33, struct.pack("!HHH", 0, 0, 1002) + target, True))  # SRV
        text = ("compname=" + instance).encode()
        group.append(record(owner, 16, bytes([len(text)]) + text, True))  # TXT
    records.append(b"".join(group))
address = record(target, 1, socket.inet_aton(own), True)  # A

packets, current = [], []
for r in records:
    if current and sum(map(len, current)) + len(r) > 1300:
        packets.append(current)
        current = []
    current.append(r)
packets.append(current)

s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
s.bind(("0.0.0.0", 5353))
s.setsockopt(socket.IPPROTO_IP, socket.IP_MULTICAST_IF, socket.inet_aton(own))
s.setsockopt(socket.IPPROTO_IP, socket.IP_MULTICAST_TTL, 255)


def send_all():
    for group in packets:
        answers = len(group) * (3 if mode == "valid" else 1) + (1 if mode == "valid" else 0)
        body = b"".join(group) + (address if mode == "valid" else b"")
        s.sendto(struct.pack("!HHHHHH", 0, 0x8400, 0, answers, 0, 0) + body, ("224.0.0.251", 5353))


send_all()
print("flood sent: %d services in %d packets" % (count, len(packets)), flush=True)
while True:
    time.sleep(20)
    send_all()
