#!/usr/bin/python3
"""tools/test-bound.py against small programs that print a test program's
lines: a test that overruns ends the whole program, its children too, and
is named; tests that each end in time, a failed or skipped test, and a
program that dies in the middle of a test keep the program's own status and
no line; the lines pass through as they come, and the bound ended from
outside ends the program too."""
import os
import select
import subprocess
import sys
import tempfile
import time

BOUND = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tools", "test-bound.py")
LIMIT = 1.5


def run(script, folder):
    path = os.path.join(folder, "program.sh")
    with open(path, "w") as f:
        f.write("set -e\n" + script)
    start = time.monotonic()
    done = subprocess.run([sys.executable, BOUND, str(LIMIT), "sh", path], capture_output=True, text=True,
                          timeout=60)
    return done.returncode, done.stdout, time.monotonic() - start


def alive(pid):
    try:
        os.kill(pid, 0)
    except ProcessLookupError:
        return False
    # A child ended but not yet reaped by its parent is no longer running.
    with open(f"/proc/{pid}/stat") as f:
        return f.read().split(") ")[1][0] != "Z"


def main():
    failures = []

    def check(case, condition, detail):
        if not condition:
            failures.append(f"{case}: {detail}")

    with tempfile.TemporaryDirectory() as folder:
        # A test that hangs, with a child of the program that hangs with it
        # (the emulator under the Wine loader's script).
        child = os.path.join(folder, "child")
        status, out, took = run(f"echo '[ RUN      ] Suite.Fast'\necho '[       OK ] Suite.Fast (1 ms)'\n"
                                f"echo '[ RUN      ] Suite.Hangs'\nsleep 60 &\necho $! > {child}\nwait\n", folder)
        check("overrun", status == 3, f"status {status}")
        check("overrun", f"watchdog: Suite.Hangs still runs after {LIMIT:g} s; the run ends here" in out, out)
        check("overrun", LIMIT <= took < LIMIT + 5, f"ended after {took:.1f} s")
        with open(child) as f:
            pid = int(f.read())
        time.sleep(0.2)
        check("overrun", not alive(pid), f"the program's child {pid} still runs")

        # Three tests, each within the bound, longer than it together; the
        # last one fails, and the program's tear-down after it is longer than
        # the bound too.
        status, out, took = run("".join(f"echo '[ RUN      ] Suite.T{i}'\nsleep {LIMIT * 0.6}\n"
                                        f"echo '[  {end}  ] Suite.T{i} (1 ms)'\n"
                                        for i, end in enumerate(["     OK", "     OK", "FAILED"]))
                                + f"sleep {LIMIT * 1.2}\nexit 7\n", folder)
        check("in time", status == 7, f"status {status}")
        check("in time", "watchdog:" not in out, out)
        check("in time", took >= LIMIT * 2.9, f"ended after {took:.1f} s")

        # A program that dies in the middle of a test (a crash) is not a
        # test that overran: its own status, at once.
        status, out, took = run("echo '[ RUN      ] Suite.Crashes'\nexit 139\n", folder)
        check("crash", status == 139, f"status {status}")
        check("crash", "watchdog:" not in out, out)
        check("crash", took < LIMIT, f"ended after {took:.1f} s")

        # A skipped test has ended too: the suite's tear-down after it is
        # no test that runs on.
        status, out, took = run(f"echo '[ RUN      ] Suite.Skipped'\necho '[  SKIPPED ] Suite.Skipped (0 ms)'\n"
                                f"sleep {LIMIT * 1.2}\n", folder)
        check("skipped", status == 0, f"status {status}")
        check("skipped", "watchdog:" not in out, out)

        # The program's lines pass through as they come, so that a run cut
        # short shows how far it came; and ended from outside (ctest's or
        # the run's own limit), the bound ends the program and its children
        # with it.
        path = os.path.join(folder, "program.sh")
        with open(path, "w") as f:
            f.write(f"echo '[ RUN      ] Suite.Ended'\nsleep 60 &\necho $! > {child}\nwait\n")
        os.remove(child)
        # Python's own output to a pipe waits for a full block, unless told
        # otherwise.
        buffered = {k: v for k, v in os.environ.items() if k != "PYTHONUNBUFFERED"}
        bound = subprocess.Popen([sys.executable, BOUND, "30", "sh", path], stdout=subprocess.PIPE, text=True,
                                 env=buffered)
        start = time.monotonic()
        shown = select.select([bound.stdout], [], [], 10)[0]
        first = bound.stdout.readline() if shown else ""
        check("streams", first.startswith("[ RUN      ] Suite.Ended"), first)
        while not os.path.exists(child) and time.monotonic() - start < 10:
            time.sleep(0.05)
        bound.terminate()
        try:
            status = bound.wait(timeout=10)
        except subprocess.TimeoutExpired:
            bound.kill()
            status = bound.wait()
        check("terminated", status == 128 + 15, f"status {status}")
        check("terminated", time.monotonic() - start < 15, f"ended after {time.monotonic() - start:.1f} s")
        with open(child) as f:
            pid = int(f.read())
        time.sleep(0.2)
        check("terminated", not alive(pid), f"the program's child {pid} still runs")

    for failure in failures:
        print(failure)
    print(f"test_bound: {'failed' if failures else 'passed'}")
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
