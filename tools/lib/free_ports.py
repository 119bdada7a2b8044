#!/usr/bin/env python3
"""Prints COUNT TCP ports of HOST (127.0.0.1 unless given) that are free now, one a line.

They come from below the range the system hands to outgoing connections: a port from that
range can be taken by any connection made between the pick and the listen, and a machine that
runs many tests makes thousands of them, each holding its port for a minute after it closes.
Each port given is leased for ten minutes in a folder that every pick on this machine shares,
so that two programs that pick at the same moment (two tests that start emulators side by
side, which listen only seconds later) never get the same one.

    free_ports.py COUNT [HOST]
"""
import os
import pathlib
import random
import socket
import sys
import tempfile
import time

LEASES = pathlib.Path(tempfile.gettempdir()) / "mensurio-port-leases"
LEASE_SECONDS = 600


def outgoing_ports_start():
    try:
        with open("/proc/sys/net/ipv4/ip_local_port_range", encoding="ascii") as ports:
            return int(ports.read().split()[0])
    except (OSError, ValueError, IndexError):
        return 49152  # where macOS and the IANA's dynamic ports begin


def lease(port):
    """Whether this pick now holds the port's lease: none held it, or the last one ran out."""
    path = LEASES / str(port)
    try:
        os.close(os.open(path, os.O_CREAT | os.O_EXCL | os.O_WRONLY, 0o644))
        return True
    except FileExistsError:
        try:
            if time.time() - path.stat().st_mtime < LEASE_SECONDS:
                return False
            path.unlink()  # ran out: the next pick that gets here takes it
        except FileNotFoundError:
            pass
        return lease(port)
    except OSError:
        return True  # a folder another user made: the free port alone has to do


def main():
    count = int(sys.argv[1])
    host = sys.argv[2] if len(sys.argv) > 2 else "127.0.0.1"
    end = outgoing_ports_start()
    below = range(max(1024, end - 12000), end)
    candidates = random.sample(below, min(400, len(below)))
    try:
        LEASES.mkdir(exist_ok=True)
    except OSError:
        pass  # then every lease is taken as granted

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
        if not lease(port):
            probe.close()
            continue
        held.append(probe)  # held until all are picked, so that no two are the same
    if len(held) < count:
        sys.exit(f"free_ports.py: fewer than {count} free ports below {end}")
    print("\n".join(str(probe.getsockname()[1]) for probe in held))


if __name__ == "__main__":
    main()
