#!/usr/bin/python3
"""The command line over whole archives: files a second of `mirel convert`
with its default jobs over a generated archive of 10 000 and of 100 000
files of every kind both builds read, its outputs beside the files and in one -o folder;
beside it, over the same files in the same run, an anchor build of mirel
(an older one, to see the change) and the floor of any converter that
starts once a file: a program that does nothing, started once a file one
after another and 15 at a time. The runs of the builds alternate, so that
both see the same load; the median and the spread (slowest-fastest) of
each are printed, and the processor time a file (all threads').

    archive_bench.py MIREL ANCHOR_MIREL TRIVIAL KIND_FILES [--sizes 10000,100000] [--runs 3]
"""
import argparse
import os
import resource
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', 'tools', 'samples'))
import make_samples  # noqa: E402


def kinds(kind_files, work):
    """One file of every kind: the sample writer's and the modules' kinds, by name."""
    made = {}
    for folder, command in (('samples', [sys.executable, make_samples.__file__]), ('kinds', [kind_files])):
        os.makedirs(f'{work}/{folder}')
        subprocess.run(command + [f'{work}/{folder}'], check=True)
        for name in sorted(os.listdir(f'{work}/{folder}')):
            made[name] = open(f'{work}/{folder}/{name}', 'rb').read()
    return made


def read_by(program, every_kind, work):
    """The kinds that `program info` reads."""
    folder = f'{work}/read-by'
    os.makedirs(folder)
    read = []
    for name, data in every_kind.items():
        with open(f'{folder}/{name}', 'wb') as f:
            f.write(data)
        if subprocess.run([program, 'info', f'{folder}/{name}'], capture_output=True).returncode == 0:
            read.append(name)
    shutil.rmtree(folder)
    return read


def make_archive(folder, size, every_kind):
    """`size` files in one folder, the kinds in turn, each standard screen
    drawn from its own seed; no two share a name without its extension."""
    os.makedirs(folder)
    names = sorted(every_kind)
    for i in range(size):
        name = names[i % len(names)]
        data = make_samples.standard_screen(i % 40) if name == 'sample.scr' else every_kind[name]
        with open(f'{folder}/{i:06}-{name}', 'wb') as f:
            f.write(data)


def remove_outputs(folder):
    for name in os.listdir(folder):
        if name.endswith('.png'):
            os.remove(f'{folder}/{name}')


def processor_time():
    used = resource.getrusage(resource.RUSAGE_CHILDREN)
    return used.ru_utime + used.ru_stime


def timed(words, cleanup):
    """Seconds of wall time and of processor time, and the exit status."""
    cleanup()
    start, busy = time.perf_counter(), processor_time()
    done = subprocess.run(words, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return time.perf_counter() - start, processor_time() - busy, done.returncode


def pngs(folder):
    return sum(1 for _, _, names in os.walk(folder) for n in names if n.endswith('.png'))


def report(label, size, times, statuses, outputs, busy=None):
    rates = sorted(size / t for t in times)
    spent = f', {statistics.median(busy) / size * 1e6:.0f} µs of processor a file' if busy else ''
    print(f'  {label:44} {statistics.median(rates):8.0f} files/s  ({rates[0]:.0f}-{rates[-1]:.0f}{spent}; '
          f'status {sorted(set(statuses))}, {outputs} PNGs)', flush=True)
    return statistics.median(rates)


def measure(args, work, size, every_kind):
    archive, out = f'{work}/archive-{size}', f'{work}/out-{size}'
    make_archive(archive, size, every_kind)
    print(f'{size} files of {len(every_kind)} kinds:', flush=True)
    clear_out = lambda: shutil.rmtree(out, ignore_errors=True)  # noqa: E731
    builds = {'mirel': args.mirel, 'anchor': args.anchor}
    results = {}
    for place in ('beside the files', 'into one -o folder'):
        times = {b: [] for b in builds}
        busy = {b: [] for b in builds}
        statuses = {b: [] for b in builds}
        outputs = {}
        for _ in range(args.runs):
            for build, program in builds.items():
                words = [program, 'convert', archive] + (['-o', out] if place != 'beside the files' else [])
                t, spent, status = timed(words, lambda: (remove_outputs(archive), clear_out()))
                times[build].append(t)
                busy[build].append(spent)
                statuses[build].append(status)
                outputs[build] = pngs(archive) + (pngs(out) if os.path.isdir(out) else 0)
        for build in builds:
            results[(build, place)] = report(f'{build} convert, outputs {place}', size, times[build],
                                             statuses[build], outputs[build], busy[build])
        print(f'  mirel / anchor, outputs {place}: {results[("mirel", place)] / results[("anchor", place)]:.2f}x',
              flush=True)
    remove_outputs(archive)
    clear_out()
    listing = f'{work}/list-{size}'
    with open(listing, 'wb') as f:
        f.write(b''.join(os.fsencode(f'{archive}/{n}') + b'\0' for n in sorted(os.listdir(archive))))
    for label, jobs in (('a program that does nothing, once a file', 1), ('the same, 15 at a time', 15)):
        times = []
        for _ in range(args.runs):
            with open(listing, 'rb') as names:
                start = time.perf_counter()
                subprocess.run(['xargs', '-0', '-n1', f'-P{jobs}', args.trivial], stdin=names, check=True)
                times.append(time.perf_counter() - start)
        report(label, size, times, [0], 0)
    shutil.rmtree(archive)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('mirel')
    parser.add_argument('anchor')
    parser.add_argument('trivial')
    parser.add_argument('kind_files')
    parser.add_argument('--sizes', default='10000,100000')
    parser.add_argument('--runs', type=int, default=3)
    args = parser.parse_args()
    for name in ('mirel', 'anchor', 'trivial', 'kind_files'):
        setattr(args, name, os.path.abspath(getattr(args, name)))
    print(f'cores: {len(os.sched_getaffinity(0))}, load average {os.getloadavg()[0]:.1f} at the start')
    work = tempfile.mkdtemp(prefix='mirel-bench-')
    try:
        every_kind = kinds(args.kind_files, work)
        # Kinds the anchor refuses cost it nothing: the archive holds only
        # kinds both builds read, so that both do the same work.
        both = read_by(args.anchor, every_kind, work)
        print(f'{len(both)} of {len(every_kind)} kinds read by both builds')
        every_kind = {name: every_kind[name] for name in both}
        for size in (int(s) for s in args.sizes.split(',')):
            measure(args, work, size, every_kind)
    finally:
        shutil.rmtree(work, ignore_errors=True)
    print(f'load average {os.getloadavg()[0]:.1f} at the end')


if __name__ == '__main__':
    main()
