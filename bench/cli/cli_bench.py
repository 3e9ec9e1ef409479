#!/usr/bin/python3
"""The command line's speed: a folder of 1000 screens converted to PNG on
every core (screens a second), against a dry run that reads and renders
them without encoding or writing (the rest is the PNG's share), for
drawn screens (shapes and bars, as pictures are) and for noise (deflate's
worst case); and the start of `mirel` for one file against a program that
does nothing, built alike. Medians of several runs.

    cli_bench.py MIREL TRIVIAL
"""
import os
import random
import resource
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', 'tools', 'samples'))
from make_samples import standard_screen  # noqa: E402

MIREL, TRIVIAL = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])


def timed(words, runs):
    times = []
    for _ in range(runs):
        start = time.perf_counter()
        subprocess.run(words, check=False, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        times.append(time.perf_counter() - start)
    return statistics.median(times)


def processor_time():
    used = resource.getrusage(resource.RUSAGE_CHILDREN)
    return used.ru_utime + used.ru_stime


def main():
    work = tempfile.mkdtemp(prefix='mirel-cli-bench-')
    rng = random.Random(1)
    kinds = {'drawn': lambda i: standard_screen(i % 40),
             'noise': lambda i: bytes(rng.randrange(256) for _ in range(6912))}
    print(f'cores: {os.cpu_count()}')
    for kind, make in kinds.items():
        os.makedirs(f'{work}/{kind}')
        for i in range(1000):
            open(f'{work}/{kind}/s{i:04}.scr', 'wb').write(make(i))
        dry = timed([MIREL, 'convert', f'{work}/{kind}', '-o', f'{work}/out', '--dry-run'], 5)
        converting, busy = [], []
        for _ in range(5):
            shutil.rmtree(f'{work}/out', ignore_errors=True)
            before = processor_time()
            converting.append(timed([MIREL, 'convert', f'{work}/{kind}', '-o', f'{work}/out'], 1))
            busy.append((processor_time() - before) / converting[-1])
        full = statistics.median(converting)
        written = sum(os.path.getsize(f'{work}/out/{n}') for n in os.listdir(f'{work}/out'))
        print(f'1000 {kind} screens to PNG: {full * 1000:.0f} ms, {1000 / full:.0f} screens/s, '
              f'{written / 1000:.0f} bytes a PNG; a dry run (read and render only) {dry * 1000:.0f} ms: '
              f'PNG encoding and writing {(full - dry) / full * 100:.0f}% of the conversion; '
              f'{statistics.median(busy):.1f} cores busy')
    open(f'{work}/one.scr', 'wb').write(bytes(6912))
    one = timed([MIREL, 'info', f'{work}/one.scr'], 50)
    nothing = timed([TRIVIAL], 50)
    print(f'start: mirel info of one file {one * 1000:.2f} ms, a program that does nothing {nothing * 1000:.2f} ms, '
          f'{(one - nothing) * 1000:.2f} ms more')
    shutil.rmtree(work, ignore_errors=True)


if __name__ == '__main__':
    main()
