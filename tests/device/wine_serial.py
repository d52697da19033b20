"""Plays a serial device on a pty for a Windows test program under Wine:
maps a COM port of the Wine prefix to the pty's other end, runs the program
with SERIAL_TEST_PORT naming it, and answers its questions (see
windows/serial_test.cpp) until it ends. Arguments: the emulator (wine) and
the program. The program's status is this script's."""
import os
import pty
import select
import subprocess
import sys
import threading
import time

emulator, program = sys.argv[1], sys.argv[2]
prefix = os.environ.get("WINEPREFIX", os.path.expanduser("~/.wine"))
master, slave = pty.openpty()
slave_name = os.ttyname(slave)
port = "COM37"
link = os.path.join(prefix, "dosdevices", port.lower())
if os.path.lexists(link):
    os.remove(link)
os.symlink(slave_name, link)


def device():
    heard = b""
    while True:
        ready, _, _ = select.select([master], [], [], 60)
        if not ready:
            return
        try:
            data = os.read(master, 256)
        except OSError:
            return
        if not data:
            return
        heard += data
        while b"\n" in heard:
            line, heard = heard.split(b"\n", 1)
            if line == b"answer":
                os.write(master, b"+1.2500E+00\r\n")
            elif line == b"slowly":
                time.sleep(0.15)
                os.write(master, b"+1.2")
                time.sleep(0.15)
                os.write(master, b"5\n")
            elif line == b"half":
                os.write(master, b"+1.2")
            elif line == b"rest":
                os.write(master, b"5\n")


threading.Thread(target=device, daemon=True).start()
try:
    status = subprocess.call([emulator, program],
                             env=dict(os.environ, SERIAL_TEST_PORT=port))
finally:
    os.remove(link)
sys.exit(status)
