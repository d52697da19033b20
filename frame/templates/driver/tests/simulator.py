"""The @NAME@ driver's instrument, simulated: a thermostat on a serial line.

It answers the driver's line protocol on a pseudo-terminal, as a serial
device on a USB adapter would, so that the driver's tests run its real
dialogue. Its files are in one folder, DIR:

  DIR/port        a link to the pseudo-terminal: the port the driver opens
  DIR/pid         the serving process
  DIR/unplugged   made by a test: the device goes away (the link with it,
                  its outputs forgotten), and comes back on a new
                  pseudo-terminal once the file is removed
  DIR/silent      made by a test: the device reads, and never answers

  simulator.py start DIR [--wine-port COMN]   start serving; COMN: also as
                                              that port of the Wine prefix
                                              (WINEPREFIX, else ~/.wine)
  simulator.py stop DIR                       stop serving
  simulator.py without DIR -- COMMAND...      COMMAND must fail with the
                                              simulator stopped, and pass
                                              once it is started again

The protocol, one line each way, ASCII, ending in a newline:
  READ 0         the temperature in degrees Celsius, e.g. 21.5
  SET HEATER 1   the heater on (0: off); OK
  SET FAN 40     the fan's speed in percent, 0 to 100; OK
  CAL            calibrates (a tenth of a second); OK
Anything else, or a value out of range, gets ERR and a reason.
The temperature is 20 plus 5 times the sine of the minute's phase, moving
once a second, 10 more while the heater is on.
"""
import math
import os
import pty
import select
import signal
import subprocess
import sys
import time
import tty


def temperature(heater):
    second = int(time.time()) % 60
    return round(20.0 + 5.0 * math.sin(2.0 * math.pi * second / 60.0) + (10.0 if heater else 0.0), 3)


def answer(line, state):
    words = line.split()
    if words == ["READ", "0"]:
        return repr(temperature(state["heater"]))
    if words[:1] == ["READ"]:
        return "ERR no such channel"
    if len(words) == 3 and words[:2] == ["SET", "HEATER"] and words[2] in ("0", "1"):
        state["heater"] = words[2] == "1"
        return "OK"
    if len(words) == 3 and words[:2] == ["SET", "FAN"] and words[2].isdigit():
        if int(words[2]) > 100:
            return "ERR fan speed above 100"
        state["fan"] = int(words[2])
        return "OK"
    if words == ["CAL"]:
        time.sleep(0.1)
        return "OK"
    return "ERR unknown command"


def link(target, path):
    temporary = path + ".new"
    if os.path.lexists(temporary):
        os.remove(temporary)
    os.symlink(target, temporary)
    os.replace(temporary, path)


def serve(folder, dosdevice):
    port = os.path.join(folder, "port")
    state = {"heater": False, "fan": 0}
    master = slave = None
    received = b""

    def unplug():
        # A device unplugged forgets its outputs.
        nonlocal master, slave, received
        state.update(heater=False, fan=0)
        if os.path.lexists(port):
            os.remove(port)
        if master is not None:
            os.close(master)
            os.close(slave)
        master = slave = None
        received = b""

    def stop(*_):
        unplug()
        sys.exit(0)

    signal.signal(signal.SIGTERM, stop)
    if dosdevice:
        link(port, dosdevice)
    while True:
        if os.path.exists(os.path.join(folder, "unplugged")):
            unplug()
            time.sleep(0.05)
            continue
        if master is None:
            master, slave = pty.openpty()
            tty.setraw(slave)  # no echo, no line editing: bytes as sent
            link(os.ttyname(slave), port)
        ready, _, _ = select.select([master], [], [], 0.05)
        if not ready:
            continue
        try:
            received += os.read(master, 4096)
        except OSError:
            continue
        while b"\n" in received:
            line, received = received.split(b"\n", 1)
            if os.path.exists(os.path.join(folder, "silent")):
                continue
            reply = answer(line.decode("ascii", "replace").strip(), state)
            os.write(master, reply.encode("ascii") + b"\n")


def running(folder):
    try:
        with open(os.path.join(folder, "pid")) as f:
            pid = int(f.read())
        os.kill(pid, 0)
        return pid
    except (OSError, ValueError):
        return None


def start(folder, dosdevice):
    os.makedirs(folder, exist_ok=True)
    stop(folder)
    for control in ("unplugged", "silent"):
        if os.path.exists(os.path.join(folder, control)):
            os.remove(os.path.join(folder, control))
    arguments = [sys.executable, os.path.abspath(__file__), "serve", folder]
    if dosdevice:
        arguments.append(dosdevice)
    with open(os.path.join(folder, "log"), "ab") as log:
        child = subprocess.Popen(arguments, stdin=subprocess.DEVNULL, stdout=log, stderr=log,
                                 start_new_session=True)
    with open(os.path.join(folder, "pid"), "w") as f:
        f.write(str(child.pid))
    for _ in range(200):
        if os.path.exists(os.path.join(folder, "port")):
            print("simulator: serving on", os.path.realpath(os.path.join(folder, "port")))
            return 0
        if child.poll() is not None:
            break
        time.sleep(0.05)
    print("simulator: did not start (see %s)" % os.path.join(folder, "log"), file=sys.stderr)
    return 1


def stop(folder):
    pid = running(folder)
    if pid is not None:
        os.kill(pid, signal.SIGTERM)
        for _ in range(100):
            if running(folder) is None:
                break
            time.sleep(0.05)
    if os.path.exists(os.path.join(folder, "pid")):
        os.remove(os.path.join(folder, "pid"))
    return 0


def without(folder, command):
    stop(folder)
    stopped = subprocess.run(command)
    if start(folder, None) != 0:
        return 1
    restarted = subprocess.run(command)
    print("simulator: with the simulator stopped: exit status %d; started again: %d"
          % (stopped.returncode, restarted.returncode))
    return 0 if stopped.returncode != 0 and restarted.returncode == 0 else 1


def main(arguments):
    if len(arguments) >= 2 and arguments[0] == "serve":
        serve(arguments[1], arguments[2] if len(arguments) > 2 else None)
    elif len(arguments) == 2 and arguments[0] == "stop":
        return stop(arguments[1])
    elif len(arguments) == 2 and arguments[0] == "start":
        return start(arguments[1], None)
    elif len(arguments) == 4 and arguments[0] == "start" and arguments[2] == "--wine-port":
        prefix = os.environ.get("WINEPREFIX", os.path.expanduser("~/.wine"))
        return start(arguments[1], os.path.join(prefix, "dosdevices", arguments[3].lower()))
    elif len(arguments) >= 4 and arguments[0] == "without" and arguments[2] == "--":
        return without(arguments[1], arguments[3:])
    print(__doc__.split("\n\n")[2], file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
