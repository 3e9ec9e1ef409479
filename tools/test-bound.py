#!/usr/bin/python3
"""Runs a Google Test program and ends it when one test runs too long:
    test-bound.py LIMIT_SECONDS PROGRAM [ARGS...]

The program's lines pass through as they come. When a test has started
("[ RUN      ] Suite.Name") and not ended within LIMIT_SECONDS, a line names
it, the program's process group is ended and the status is 3, as the test
program's own watchdog does. That watchdog is a thread of the test process;
this bound is another process, for a test process that must keep to one
thread (a 32-bit one under qemu, where a second thread takes over the
first one's thread block at its next signal). Otherwise the program's own
status.
"""
import os
import re
import signal
import subprocess
import sys
import threading

STARTED = re.compile(r"^\[ RUN      \] (\S+)")
ENDED = re.compile(r"^\[ +(OK|FAILED|SKIPPED) +\] (\S+)")


def end(program):
    try:
        os.killpg(program.pid, signal.SIGKILL)
    except ProcessLookupError:
        pass


def main():
    limit = float(sys.argv[1])
    program = subprocess.Popen(sys.argv[2:], stdout=subprocess.PIPE, start_new_session=True)
    running = {"name": None, "count": 0, "ended": False}
    lock = threading.Condition()
    overran = []

    def watch():
        with lock:
            while not running["ended"]:
                name, count = running["name"], running["count"]
                if name is None:
                    lock.wait()
                    continue
                # Woken by every test's start or end: the count tells them apart.
                moved = lambda: running["ended"] or running["count"] != count
                if not lock.wait_for(moved, timeout=limit):
                    overran.append(name)
                    print(f"\nwatchdog: {name} still runs after {limit:g} s; the run ends here", flush=True)
                    end(program)
                    return

    def stop(signum, frame):
        end(program)
        sys.exit(128 + signum)

    signal.signal(signal.SIGTERM, stop)
    watcher = threading.Thread(target=watch, daemon=True)
    watcher.start()
    out = sys.stdout.buffer
    for raw in program.stdout:
        out.write(raw)
        out.flush()
        line = raw.decode("utf-8", "replace")
        started, ended = STARTED.match(line), ENDED.match(line)
        with lock:
            if started:
                running["name"] = started.group(1)
            elif ended and ended.group(2) == running["name"]:
                running["name"] = None
            else:
                continue
            running["count"] += 1
            lock.notify_all()
    status = program.wait()
    with lock:
        running["ended"] = True
        lock.notify_all()
    watcher.join()
    sys.exit(3 if overran else status)


if __name__ == "__main__":
    main()
