#!/usr/bin/env python3
"""Prints COUNT TCP ports of HOST (127.0.0.1 unless given) that are free now, one a line.

They come from below the range the system hands to outgoing connections: a port from that
range can be taken by any connection made between the pick and the listen, and a machine that
runs many tests makes thousands of them, each holding its port for a minute after it closes.

    free_ports.py COUNT [HOST]
"""
import random
import socket
import sys


def outgoing_ports_start():
    try:
        with open("/proc/sys/net/ipv4/ip_local_port_range", encoding="ascii") as ports:
            return int(ports.read().split()[0])
    except (OSError, ValueError, IndexError):
        return 49152  # where macOS and the IANA's dynamic ports begin


def main():
    count = int(sys.argv[1])
    host = sys.argv[2] if len(sys.argv) > 2 else "127.0.0.1"
    end = outgoing_ports_start()
    candidates = random.sample(range(max(1024, end - 12000), end), 400)
    held = []
    for port in candidates:
        if len(held) == count:
            break
        probe = socket.socket()
        try:
            probe.bind((host, port))
        except OSError:
            probe.close()
            continue
        held.append(probe)  # held until all are picked, so that no two are the same
    if len(held) < count:
        sys.exit(f"free_ports.py: fewer than {count} free ports below {end}")
    print("\n".join(str(probe.getsockname()[1]) for probe in held))


if __name__ == "__main__":
    main()
