"""The verdicts of the test scripts that drive programs: a line a check, and
a failing end when any check failed."""
import sys

failures = []


def check(ok, what):
    print(('ok   ' if ok else 'FAIL ') + what, flush=True)
    if not ok:
        failures.append(what)


def finish(also=''):
    """Ends the script failed when a check failed, saying how many (and `also`)."""
    if failures:
        print(f'{len(failures)} failed' + also)
        sys.exit(1)
