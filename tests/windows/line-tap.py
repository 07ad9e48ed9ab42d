#!/usr/bin/env python3
"""A pseudo-terminal between a program and the simulated bus, writing down
every byte the program puts on the line.

    line-tap.py BUS_PTY LINK RECORD

Opens a fresh pseudo-terminal, links LINK to its device, and passes bytes both
ways between it and BUS_PTY (the simulator's) until SIGTERM. What the program
writes is appended to RECORD as it comes, so that two programs' frames can be
compared byte for byte."""

import os
import select
import signal
import sys
import termios
import tty


def raw(fd):
    tty.setraw(fd)
    attributes = termios.tcgetattr(fd)
    attributes[3] &= ~termios.ECHO
    termios.tcsetattr(fd, termios.TCSANOW, attributes)


def main():
    bus_path, link, record_path = sys.argv[1:4]
    bus = os.open(bus_path, os.O_RDWR | os.O_NOCTTY)
    raw(bus)
    controller, device = os.openpty()
    raw(device)
    if os.path.lexists(link):
        os.unlink(link)
    os.symlink(os.ttyname(device), link)
    stop = []
    signal.signal(signal.SIGTERM, lambda *_: stop.append(True))
    with open(record_path, "ab", buffering=0) as record:
        while not stop:
            try:
                ready, _, _ = select.select([controller, bus], [], [], 0.2)
            except InterruptedError:
                continue
            if controller in ready:
                try:
                    data = os.read(controller, 4096)
                except OSError:
                    data = b""
                if data:
                    record.write(data)
                    os.write(bus, data)
            if bus in ready:
                data = os.read(bus, 4096)
                if data:
                    os.write(controller, data)
    os.unlink(link)


if __name__ == "__main__":
    main()
