#!/usr/bin/python3
"""The command line as a script would use it: the PNG and BMP files it
writes read back by Pillow and compared with the pictures decoded here; a
damaged file among good ones told in one line while the others are written
(status 1); outputs kept unless --force; every screen of a tape numbered;
usage errors (status 2); a progress bar on a terminal and none otherwise.

    mirel_cli_test.py MIREL
"""
import configparser
import io
import json
import os
import random
import re
import shlex
import shutil
import signal
import subprocess
import sys
import tempfile
import time

from PIL import Image

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..'))
from zx_pictures import PALETTE, decode, scl, screen, sxg, tap_code  # noqa: E402
from checks import check, finish  # noqa: E402

MIREL = os.path.abspath(sys.argv[1])
DIST = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', 'dist')


def run(*args, cwd):
    return subprocess.run([MIREL, *args], cwd=cwd, capture_output=True, text=True, timeout=120)


def in_terminal(command, cwd, columns=160):
    """What a user sees in a terminal (a tmux pane of its own) once the shell
    command has run, and its status."""
    # A server of its own each time: one that is ending cannot take a new session.
    tmux = ['tmux', '-f', '/dev/null', '-S', tempfile.mktemp(prefix='tmux-', dir=cwd)]
    subprocess.run([*tmux, 'new-session', '-d', '-x', str(columns), '-y', '50', '-c', cwd,
                    f'{command}; echo "[status $?]"; sleep 600'], check=True, timeout=60)
    try:
        for _ in range(1200):
            pane = subprocess.run([*tmux, 'capture-pane', '-p', '-J'], capture_output=True, text=True, timeout=60).stdout
            done = re.search(r'\[status (\d+)\]', pane)
            if done:
                return pane[:done.start()].rstrip('\n').split('\n'), int(done[1])
            time.sleep(0.1)
        return pane.split('\n'), None
    finally:
        subprocess.run([*tmux, 'kill-server'], timeout=60)


def shows(path, data, palette=PALETTE):
    with Image.open(path) as image:
        image.load()
        return image.size == (256, 192) and image.convert('RGB').tobytes() == b''.join(decode(data, palette=palette))


def output_name_checks(work, first, flashing):
    """What -o names, what an output is named, and the thumbnail's shape and phase."""
    os.makedirs(f'{work}/outnames')
    open(f'{work}/outnames/a.scr', 'wb').write(first)
    open(f'{work}/outnames/b.scr', 'wb').write(first)
    open(f'{work}/outnames/.scr', 'wb').write(first)
    for out, told in (('x.png', 'mirel: -o x.png is one file, for one picture'),
                      ('x.PNG', 'mirel: -o x.PNG is one file, for one picture')):
        r = run('convert', 'a.scr', 'b.scr', '-o', out, cwd=f'{work}/outnames')
        check(r.returncode == 2 and r.stderr.splitlines() == [told, "Try 'mirel convert --help'."]
              and not os.path.exists(f'{work}/outnames/{out}'),
              f'-o {out} with two inputs: a usage error, nothing made: {r.stderr!r}')
    r = run('convert', '.', '-o', 'x.png', cwd=f'{work}/outnames')
    check(r.returncode == 2 and not os.path.exists(f'{work}/outnames/x.png'), f'-o x.png with a folder: {r.stderr!r}')
    r = run('convert', 'a.scr', '--screen', 'all', '-o', 'x.png', cwd=f'{work}/outnames')
    check(r.returncode == 2 and not os.path.exists(f'{work}/outnames/x.png'), f'-o x.png with --screen all: {r.stderr!r}')
    r = run('convert', 'a.scr', '-o', 'z.PNG', cwd=f'{work}/outnames')
    check(r.returncode == 0 and os.listdir(f'{work}/outnames').count('z.PNG') == 1 and shows(f'{work}/outnames/z.PNG', first)
          and open(f'{work}/outnames/z.PNG', 'rb').read(4) == b'\x89PNG', '-o z.PNG: that name, a PNG')
    r = run('convert', 'a.scr', '-o', 'z.BMP', cwd=f'{work}/outnames')
    check(r.returncode == 0 and open(f'{work}/outnames/z.BMP', 'rb').read(2) == b'BM' and shows(f'{work}/outnames/z.BMP', first),
          '-o z.BMP: that name, a BMP')
    r = run('convert', '.scr', cwd=f'{work}/outnames')
    check(r.returncode == 0 and shows(f'{work}/outnames/.scr.png', first), f'a file named only .scr: .scr.png ({r.stderr!r})')
    r = run('convert', 'a.scr', '-o', '/', '--dry-run', cwd=f'{work}/outnames')
    check(r.returncode == 0 and r.stdout.splitlines() == ['a.scr -> /a.scr.png'], f'-o / is the root: {r.stdout!r}')
    os.makedirs(f'{work}/outnames/folder.png')
    r = run('convert', 'a.scr', '-o', 'folder.png', '--dry-run', cwd=f'{work}/outnames')
    check(r.returncode == 0 and r.stdout.splitlines() == ['a.scr -> folder.png/a.scr.png'],
          f'-o NAME.png that is a folder: the outputs go in it: {r.stdout!r} {r.stderr!r}')
    os.makedirs(f'{work}/outnames/up-tree/below')
    open(f'{work}/outnames/up-tree/u.scr', 'wb').write(first)
    r = run('convert', '..', '-o', 'out', '--dry-run', cwd=f'{work}/outnames/up-tree/below')
    check(r.returncode == 0 and r.stdout.splitlines() == ['../u.scr -> out/u.scr.png'],
          f'.. given with -o adds no name: its files straight under -o: {r.stdout!r} {r.stderr!r}')
    r = run('convert', 'a.scr', '-o', 'a.scr/inside', cwd=f'{work}/outnames')
    check(r.returncode == 2 and r.stderr.strip() == 'mirel: a.scr/inside: Not a directory',
          f'an -o folder that cannot be made: status 2: {r.stderr!r}')
    open(f'{work}/outnames/one.tap', 'wb').write(tap_code('one', first))
    r = run('convert', 'one.tap', '--screen', 'all', '-o', 'all', cwd=f'{work}/outnames')
    check(r.returncode == 0 and os.listdir(f'{work}/outnames/all') == ['one.tap.png'] and shows(f'{work}/outnames/all/one.tap.png', first),
          f'--screen all of a one-screen file: no number ({os.listdir(f"{work}/outnames/all")})')
    with open(f'{work}/outnames/huge.scr', 'wb') as huge:
        huge.truncate(16 * 1024 * 1024 + 1)
    r = run('convert', 'huge.scr', cwd=f'{work}/outnames')
    check(r.returncode == 1 and r.stderr.splitlines()[0] == 'huge.scr: too large for a picture (over 16 MiB)',
          f'a file over 16 MiB is told too large: {r.stderr!r}')
    r = subprocess.run([MIREL, 'convert', '-', '-o', 'huge.png'], cwd=f'{work}/outnames', input=b'\0' * (16 * 1024 * 1024 + 1),
                       capture_output=True, timeout=120)
    check(r.returncode == 1 and r.stderr.splitlines()[0] == b'-: too large for a picture (over 16 MiB)'
          and not os.path.exists(f'{work}/outnames/huge.png'), f'standard input over 16 MiB is told too large: {r.stderr!r}')

    # A tall picture's thumbnail is no taller than asked; the thumbnail shows the second flash phase.
    open(f'{work}/outnames/tall.sxg', 'wb').write(sxg(64, 256))
    r = run('thumbnail', '-s', '64', 'tall.sxg', 'tall.png', cwd=f'{work}/outnames')
    check(r.returncode == 0 and Image.open(f'{work}/outnames/tall.png').size == (16, 64),
          f'a 64x256 picture in 64: 16x64 ({r.stderr!r})')
    open(f'{work}/outnames/flash.scr', 'wb').write(flashing)
    r = run('thumbnail', '-s', '256', 'flash.scr', 'flash.png', cwd=f'{work}/outnames')
    check(r.returncode == 0 and Image.open(f'{work}/outnames/flash.png').convert('RGB').tobytes()
          == b''.join(decode(flashing, True)) != b''.join(decode(flashing)), 'the thumbnail: the second flash phase')


def shows_scaled(path, data):
    with Image.open(path) as image:
        return image.convert('RGB').tobytes() == b''.join(
            b''.join(row[3 * (x // 8):3 * (x // 8) + 3] for x in range(2048)) * 8 for row in decode(data))


def kinds():
    """A file of each kind, by the name's extension: pictures, tapes, a disk, a snapshot."""
    first, second = screen(11, False), screen(12, True)
    sna = bytearray(27 + 49152)
    sna[27:27 + 6912] = first
    tzx = b'ZXTape!\x1a\x01\x14' + b''.join(bytes([0x10, 0, 0]) + block for block in
                                            (tap_code('one', second)[:21], tap_code('one', second)[21:]))
    return {'scr': (first, first), 'mlt': (screen(13, False)[:6144] * 2, None), 'img': (first + second, None),
            'tap': (tap_code('one', second) + tap_code('two', first), second), 'tzx': (tzx, second),
            'scl': (scl([('shot', 'C', first)]), first), 'sna': (bytes(sna), first), 'sxg': (sxg(64, 256), None)}


def files_under(folder):
    return sorted(os.path.relpath(os.path.join(d, n), folder) for d, _, names in os.walk(folder) for n in names)


def archive_checks(work):
    """An archive of every kind: one name with every extension, nested folders, a folder of the same name
    elsewhere, a linked folder, links back up (loops), an unreadable folder; its rerun and resume."""
    work = f'{work}/archive'
    arc = f'{work}/arc'
    os.makedirs(work)
    for folder in ('col', 'col/deep/er', 'other/col', 'elsewhere'):
        os.makedirs(f'{arc}/{folder}')
    for kind, (data, _) in kinds().items():
        open(f'{arc}/col/X.{kind}', 'wb').write(data)
    open(f'{arc}/col/deep/er/X.scr', 'wb').write(screen(14, False))
    open(f'{arc}/other/col/X.scr', 'wb').write(screen(15, False))
    open(f'{arc}/elsewhere/E.scr', 'wb').write(screen(16, False))
    os.symlink('..', f'{arc}/col/deep/up')
    os.symlink('.', f'{arc}/col/self')
    os.symlink('../elsewhere', f'{arc}/col/linked')
    own = sorted(f'col/X.{k}.png' for k in kinds()) + ['col/deep/er/X.scr.png']

    r = run('convert', 'col', '-o', '../out', cwd=arc)
    check(r.returncode == 0 and files_under(f'{work}/out') == sorted(own),
          f'every kind, one name: an output each, the folder named, links not followed: {files_under(f"{arc}/../out")} '
          f'{r.stderr!r}')
    for kind, (data, picture) in kinds().items():
        if picture:
            check(shows(f'{work}/out/col/X.{kind}.png', picture), f'X.{kind}.png shows its own picture')
    r = run('convert', 'col', 'elsewhere', '-o', '../two', cwd=arc)
    check(r.returncode == 0 and 'elsewhere/E.scr.png' in files_under(f'{work}/two')
          and 'col/X.scr.png' in files_under(f'{work}/two'), 'two folders given: each keeps its name under -o')
    r = run('convert', 'col', 'other/col', '-o', '../clash', cwd=arc)
    check(r.returncode == 2 and r.stderr.splitlines()[0] == 'mirel: col/X.scr and other/col/X.scr both make ../clash/col/X.scr.png'
          and not os.path.exists(f'{work}/clash'), f'a collision told before anything is written: {r.stderr!r}')
    r = run('convert', 'col/X.scr', 'other/col/X.scr', '-o', '../clash', cwd=arc)
    check(r.returncode == 2 and not os.path.exists(f'{work}/clash'), 'two files of one name into one folder: status 2')
    for given, told in ((['col/X.scr', './col//X.scr'], 'col/X.scr and ./col//X.scr both make ./col//X.scr.png'),
                        (['col/X.tzx', 'col/X.tzx-1', '--screen', 'all'], 'col/X.tzx and col/X.tzx-1 both make col/X.tzx-1.png')):
        open(f'{arc}/col/X.tzx-1', 'wb').write(screen(18, False))
        r = run('convert', *given, cwd=arc)
        os.remove(f'{arc}/col/X.tzx-1')
        check(r.returncode == 2 and r.stderr.splitlines()[:1] == [f'mirel: {told}'] and not os.path.exists(f'{arc}/col/X.scr.png')
              and not os.path.exists(f'{arc}/col/X.tzx-1.png'), f'{given}: one output twice, told before anything is written: {r.stderr!r}')

    r = run('convert', 'col', '-L', '-o', '../linked', cwd=arc)
    loops = sorted(l for l in r.stderr.splitlines() if 'a link back to a folder above it' in l)
    check(r.returncode == 0 and files_under(f'{work}/linked') == sorted(own + ['col/linked/E.scr.png'])
          and loops == ['col/deep/up: a link back to a folder above it, not followed',
                        'col/self: a link back to a folder above it, not followed'],
          f'-L: a linked folder walked, loops told and not entered: {files_under(f"{work}/linked")} {loops}')

    # The run's own outputs beside the inputs: a second run keeps them and is not refused on them.
    r = run('convert', 'col', cwd=arc)
    again = run('convert', 'col', cwd=arc)
    check(r.returncode == 0 and again.returncode == 0 and
          again.stderr.strip() == f'{len(own)} files: 0 pictures written, {len(own)} kept, 0 refused',
          f'a rerun beside the inputs keeps its outputs and skips them as inputs: {again.stderr!r}')

    # Resuming looks for each output before reading its input: a damaged input whose output is there is not read.
    shutil.copy(f'{arc}/col/X.scr', f'{work}/X.scr.saved')
    open(f'{arc}/col/X.scr', 'wb').write(b'\0' * 10)
    os.utime(f'{arc}/col/X.scr', (1, 1))
    r = run('convert', 'col', '-o', '../out', cwd=arc)
    check(r.returncode == 0 and r.stderr.strip() == f'{len(own)} files: 0 pictures written, {len(own)} kept, 0 refused'
          and r.stdout == '', f'a rerun of a finished run: all kept, status 0, nothing read: {r.stderr!r}')
    r = run('convert', 'col/X.scr', 'col/X.tap', '-o', '../out/col', '--json', cwd=arc)
    records = [json.loads(line) for line in r.stdout.splitlines()]
    check(r.returncode == 0 and sorted((j['input'], j['output'], j['status']) for j in records) ==
          [('col/X.scr', '../out/col/X.scr.png', 'kept'), ('col/X.tap', '../out/col/X.tap.png', 'kept')],
          f'--json tells each kept output: {records}')
    shutil.copy(f'{work}/X.scr.saved', f'{arc}/col/X.scr')
    new = screen(17, False)
    open(f'{arc}/col/X.scr', 'wb').write(new)
    past = time.time() - 1000
    os.utime(f'{work}/out/col/X.sna.png', (past, past))
    os.utime(f'{arc}/col/X.sna', (past - 10, past - 10))
    r = run('convert', 'col', '-o', '../out', '--update', cwd=arc)
    check(r.returncode == 0 and r.stdout.splitlines() == ['col/X.scr -> ../out/col/X.scr.png'] and
          shows(f'{work}/out/col/X.scr.png', new), f'--update redoes the output older than its input only: {r.stdout!r}')

    # A link at an output's name is never written through: kept, or with --force itself replaced.
    os.makedirs(f'{work}/shared')
    open(f'{work}/victim.png', 'wb').write(b'theirs')
    os.symlink(f'{work}/nowhere.png', f'{work}/shared/X.scr.png')
    os.symlink(f'{work}/victim.png', f'{work}/shared/X.scl.png')
    r = run('convert', 'col/X.scr', 'col/X.scl', '-o', '../shared', cwd=arc)
    check(r.returncode == 0 and not os.path.exists(f'{work}/nowhere.png') and os.path.islink(f'{work}/shared/X.scr.png'),
          f'a dangling link at the name: kept, nothing made behind it: {r.stderr!r}')
    r = run('convert', 'col/X.scr', 'col/X.scl', '-o', '../shared', '--force', cwd=arc)
    check(r.returncode == 0 and not os.path.exists(f'{work}/nowhere.png') and open(f'{work}/victim.png', 'rb').read() == b'theirs'
          and not os.path.islink(f'{work}/shared/X.scl.png') and shows(f'{work}/shared/X.scl.png', kinds()['scl'][1]),
          '--force replaces the link itself, never the file behind it')

    # A folder that cannot be read is a failure, told. Root reads every folder: then the run is a user's.
    os.makedirs(f'{work}/locked-tree/locked')
    shutil.copy(f'{arc}/col/X.scr', f'{work}/locked-tree/ok.scr')
    os.chmod(f'{work}/locked-tree/locked', 0)
    as_user = ['setpriv', '--reuid=65534', '--regid=65534', '--clear-groups'] if os.geteuid() == 0 else []
    if as_user:
        os.chmod(work, 0o755)
    r = subprocess.run([*as_user, MIREL, 'convert', 'locked-tree', '-o', 'locked-out', '--dry-run'], cwd=work,
                       capture_output=True, text=True, timeout=120)
    check(r.returncode == 1 and 'locked-tree/locked: Permission denied' in r.stderr.splitlines()
          and 'locked-tree/ok.scr -> locked-out/locked-tree/ok.scr.png' in r.stdout.splitlines(),
          f'an unreadable folder: told, status 1, the rest done: {r.stdout!r} {r.stderr!r}')
    r = subprocess.run([*as_user, MIREL, 'convert', 'locked-tree', '-o', 'locked-out', '--dry-run', '--json'], cwd=work,
                       capture_output=True, text=True, timeout=120)
    records = [json.loads(line) for line in r.stdout.splitlines()]
    check(r.returncode == 1 and {'input': 'locked-tree/locked', 'screen': None, 'output': None, 'status': 'refused',
                                 'reason': 'Permission denied'} in records and len(records) == 2,
          f'--json: the unreadable folder a refused record: {records}')
    os.chmod(f'{work}/locked-tree/locked', 0o755)


def interrupted(work, name, stop):
    """A run over an archive big enough to take seconds, stopped by `stop(process)` once it has written a file;
    what it left, and its status."""
    arc = f'{work}/{name}'
    os.makedirs(arc)
    for i in range(300):
        open(f'{arc}/p{i:03}.scr', 'wb').write(screen(100 + i % 5, False))
    status = stop(arc)
    left = files_under(f'{arc}-out')
    partial = [n for n in left if not n.endswith('.png')]
    whole = all(n.endswith('.png') and shows_scaled(f'{arc}-out/{n}', screen(100 + int(n.split('/')[-1][1:4]) % 5, False))
                for n in left)
    return status, left, partial, whole


def interruption_checks(work):
    """Ctrl+C and SIGTERM in the middle of a run: files written whole or not at all, no temporary left; the
    rerun keeps what was done and does the rest."""
    def first_output(arc):
        for _ in range(6000):
            if os.path.isdir(f'{arc}-out/{os.path.basename(arc)}') and os.listdir(f'{arc}-out/{os.path.basename(arc)}'):
                return
            time.sleep(0.005)

    def by_signal(sent):
        def stop(arc):
            p = subprocess.Popen([MIREL, 'convert', arc, '-o', f'{arc}-out', '--scale', '8'], stdout=subprocess.DEVNULL,
                                 stderr=subprocess.PIPE, text=True)
            first_output(arc)
            p.send_signal(sent)
            told.append(p.communicate(timeout=120)[1].strip().splitlines()[-1:])
            return p.returncode
        return stop

    for name, sent in (('sigint', signal.SIGINT), ('sigterm', signal.SIGTERM)):
        told = []
        status, left, partial, whole = interrupted(work, name, by_signal(sent))
        check(status == -sent and 0 < len(left) < 300 and not partial and whole,
              f'{name}: ends as the signal does ({status}), {len(left)} of 300 written, each whole, no temporary '
              f'left: {partial[:3]}')
        check(told == [[f'mirel: interrupted, {300 - len(left)} files not begun (the same command does the rest)']],
              f'{name}: the files in hand finished, the rest told: {told}')
        if name == 'sigint':
            r = run('convert', f'{work}/{name}', '-o', f'{work}/{name}-out', '--scale', '8', cwd=work)
            check(r.returncode == 0 and r.stderr.strip() ==
                  f'300 files: {300 - len(left)} pictures written, {len(left)} kept, 0 refused'
                  and len(files_under(f'{work}/{name}-out')) == 300,
                  f'the rerun keeps what was done and does the rest: {r.stderr!r}')

    # A second Ctrl+C ends the run at once: here one blocked writing a picture into a pipe nobody reads.
    open(f'{work}/blocked.scr', 'wb').write(screen(300, False))
    read_end, write_end = os.pipe()
    p = subprocess.Popen([MIREL, 'convert', 'blocked.scr', '-o', '-', '--scale', '16', '--png-level', '0'], cwd=work,
                         stdout=write_end, stderr=subprocess.PIPE)
    os.close(write_end)
    time.sleep(1)
    p.send_signal(signal.SIGINT)
    time.sleep(0.2)
    p.send_signal(signal.SIGINT)
    try:
        status = p.wait(timeout=5)
    except subprocess.TimeoutExpired:
        status = None
    with os.fdopen(read_end, 'rb') as pipe:
        pipe.read()
    told = p.communicate(timeout=120)[1]
    check(status == -signal.SIGINT and b'interrupted' not in told, f'a second Ctrl+C ends the run at once: {status} {told!r}')

    # Ctrl+C while the file in hand is still being read: its first output is written all the same, so the
    # files told not begun are all that is left ...
    p = subprocess.Popen([MIREL, 'convert', '-', '-o', 'late.png'], cwd=work, stdin=subprocess.PIPE, stdout=subprocess.DEVNULL,
                         stderr=subprocess.PIPE)
    time.sleep(1)
    p.send_signal(signal.SIGINT)
    time.sleep(0.2)
    told = p.communicate(screen(302, False), timeout=120)[1].decode().strip().splitlines()[-1:]
    check(p.returncode == -signal.SIGINT and os.path.exists(f'{work}/late.png') and shows(f'{work}/late.png', screen(302, False))
          and told == ['mirel: interrupted, 0 files not begun (the same command does the rest)'],
          f'Ctrl+C while the input is read: its output whole, nothing told left: {p.returncode} {told}')
    # ... and a tape's further screens wait for the same command again.
    open(f'{work}/forty.tap', 'wb').write(b''.join(tap_code(f's{i}', screen(400 + i, False)) for i in range(40)))
    p = subprocess.Popen([MIREL, 'convert', 'forty.tap', '--screen', 'all', '-o', 'forty', '--scale', '8'], cwd=work,
                         stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    for _ in range(6000):
        if os.path.isdir(f'{work}/forty') and os.listdir(f'{work}/forty'):
            break
        time.sleep(0.005)
    p.send_signal(signal.SIGINT)
    p.wait(timeout=120)
    done = len(os.listdir(f'{work}/forty'))
    r = run('convert', 'forty.tap', '--screen', 'all', '-o', 'forty', '--scale', '8', cwd=work)
    check(p.returncode == -signal.SIGINT and 0 < done < 40 and r.returncode == 0 and len(os.listdir(f'{work}/forty')) == 40,
          f"Ctrl+C in a tape's screens: {done} of 40 written, the rerun does the rest: {r.stderr!r}")

    # A temporary a run killed outright left is neither taken as an input nor in the way of an output.
    os.makedirs(f'{work}/leftover')
    open(f'{work}/leftover/p.scr', 'wb').write(screen(301, False))
    open(f'{work}/leftover/p.scr.png.mirel-part0', 'wb').write(b'\x89PNG half')
    r = run('convert', 'leftover', '--force', cwd=work)
    check(r.returncode == 0 and r.stderr == '1 file: 1 picture written, 0 refused\n'
          and shows(f'{work}/leftover/p.scr.png', screen(301, False)), f'a temporary left behind: {r.stderr!r}')

    # Two runs at once into one folder: each output made by one of them, the other keeps it.
    os.makedirs(f'{work}/both')
    for i in range(60):
        open(f'{work}/both/p{i:02}.scr', 'wb').write(screen(200 + i, False))
    runs = [subprocess.Popen([MIREL, 'convert', 'both', '-o', 'both-out', '--scale', '8'], cwd=work, stdout=subprocess.DEVNULL,
                             stderr=subprocess.PIPE, text=True) for _ in range(2)]
    summaries = [p.communicate(timeout=120)[1].strip().splitlines()[-1] for p in runs]
    counts = [[int(w) for w in line.replace(',', ' ').split() if w.isdigit()] for line in summaries]
    check(all(p.returncode == 0 for p in runs) and sum(c[1] for c in counts) == 60 and sum(c[2] for c in counts) == 60
          and all(shows_scaled(f'{work}/both-out/both/p{i:02}.scr.png', screen(200 + i, False)) for i in range(60)),
          f'two runs at once: every picture written once, kept by the other: {summaries}')

    # As a user presses Ctrl+C in a terminal: tmux gives the run one, and sends the key.
    server = ['tmux', '-L', f'mirel-test-{os.getpid()}', '-f', '/dev/null']

    def by_key(arc):
        # An interactive shell, as a user's: a non-interactive one ends with the run it sees killed by SIGINT.
        subprocess.run([*server, 'new-session', '-d', '-x', '120', '-y', '30', 'bash --norc --noprofile -i'],
                       check=True, timeout=60)
        subprocess.run([*server, 'send-keys', '-l', f'{MIREL} convert {arc} -o {arc}-out --scale 8'], check=True, timeout=60)
        subprocess.run([*server, 'send-keys', 'Enter'], check=True, timeout=60)
        first_output(arc)
        subprocess.run([*server, 'send-keys', 'C-c'], check=True, timeout=60)
        # The shell drops the rest of a line a Ctrl+C ended: its status is asked for once it is back.
        for _ in range(1200):
            shown = subprocess.run([*server, 'display', '-p', '#{pane_current_command}'], capture_output=True, text=True,
                                   timeout=60).stdout.strip()
            if shown == 'bash':
                break
            time.sleep(0.05)
        subprocess.run([*server, 'send-keys', '-l', f'echo $? > {arc}.status'], check=True, timeout=60)
        subprocess.run([*server, 'send-keys', 'Enter'], check=True, timeout=60)
        for _ in range(1200):
            if os.path.exists(f'{arc}.status') and open(f'{arc}.status').read().strip():
                break
            time.sleep(0.05)
        subprocess.run([*server, 'kill-server'], timeout=60)
        return int(open(f'{arc}.status').read()) if os.path.exists(f'{arc}.status') else None

    status, left, partial, whole = interrupted(work, 'tmux', by_key)
    check(status == 130 and 0 < len(left) < 300 and not partial and whole,
          f'Ctrl+C in a terminal: status 130 ({status}), {len(left)} of 300 written, each whole, no temporary left')


def main():
    work = tempfile.mkdtemp(prefix='mirel-cli-')
    first, second, third = screen(1, False), screen(2, False), screen(3, True)
    os.makedirs(f'{work}/in/deeper')
    open(f'{work}/in/a.scr', 'wb').write(first)
    open(f'{work}/in/deeper/b.scr', 'wb').write(second)
    open(f'{work}/in/damaged.z80', 'wb').write(b'\x00' * 40)
    open(f'{work}/in/tape.tap', 'wb').write(tap_code('one', second) + tap_code('two', third))

    r = run('convert', 'in', '-o', 'out', cwd=work)
    check(r.returncode == 1, f'a damaged file among good ones: status 1 ({r.returncode})')
    check([l for l in r.stderr.splitlines() if 'damaged.z80' in l] == ['in/damaged.z80: too short for a picture'],
          f'one clear line for it on stderr: {r.stderr!r}')
    check(shows(f'{work}/out/in/a.scr.png', first) and shows(f'{work}/out/in/deeper/b.scr.png', second),
          'the others written, the folder given and those below kept, PNG pixels as decoded here')
    check(shows(f'{work}/out/in/tape.tap.png', second), "a tape's first screen by default")
    check('\r' not in r.stderr and '#' not in r.stderr, 'no progress bar when stderr is no terminal')
    check(r.stderr.strip().endswith('4 files: 3 pictures written, 1 refused'), f'a summary at the end: {r.stderr!r}')
    check('in/a.scr -> out/in/a.scr.png' in r.stdout.splitlines(), f'plain lines on stdout: {r.stdout!r}')

    open(f'{work}/out/a.scr.png', 'wb').write(b'mine')
    r = run('convert', 'in/a.scr', '-o', 'out', cwd=work)
    check(r.returncode == 0 and open(f'{work}/out/a.scr.png', 'rb').read() == b'mine'
          and r.stderr.strip() == '1 file: 0 pictures written, 1 kept, 0 refused', f'an output that exists is kept: {r.stderr!r}')
    r = run('convert', 'in/a.scr', '-o', 'out', '--force', cwd=work)
    check(r.returncode == 0 and shows(f'{work}/out/a.scr.png', first), '--force replaces it')

    r = run('convert', 'in/tape.tap', '--screen', 'all', '-o', 'screens', cwd=work)
    check(r.returncode == 0 and shows(f'{work}/screens/tape.tap-1.png', second) and shows(f'{work}/screens/tape.tap-2.png', third),
          'every screen of a tape, numbered')
    r = run('convert', 'in/tape.tap', '--screen', '2', '-o', 'second.bmp', cwd=work)
    check(r.returncode == 0 and open(f'{work}/second.bmp', 'rb').read(2) == b'BM' and shows(f'{work}/second.bmp', third),
          'one screen to one file, BMP by its name')
    r = run('convert', 'in/tape.tap', '--screen', '3', '-o', 'none', cwd=work)
    check(r.returncode == 1 and 'no screen 3 (it holds 2)' in r.stderr, f'a screen that is not there: {r.stderr!r}')
    # Screens of two sizes, the second larger: each written at its own.
    open(f'{work}/disk.scl', 'wb').write(scl([('shot', 'C', first), ('wide', 'C', sxg(320, 200))]))
    r = run('convert', 'disk.scl', '--screen', 'all', '-o', 'disk', cwd=work)
    sizes = [Image.open(f'{work}/disk/disk.scl-{i}.png').size for i in (1, 2)] if r.returncode == 0 else r.stderr
    check(sizes == [(256, 192), (320, 200)] and shows(f'{work}/disk/disk.scl-1.png', first),
          f"a disk's pictures each at its size: {sizes}")
    # A NEX program's loading screens (its header: signature, version, no
    # banks, the ULA and hi-res flags, border 1): each written at its size.
    nex = bytearray(512)
    nex[0:8], nex[10], nex[11] = b'NextV1.2', 0x0A, 1
    open(f'{work}/game.nex', 'wb').write(bytes(nex) + first + bytes(range(256)) * 48)
    r = run('convert', 'game.nex', '--screen', 'all', '-o', 'nex', cwd=work)
    sizes = [Image.open(f'{work}/nex/game.nex-{i}.png').size for i in (1, 2)] if r.returncode == 0 else r.stderr
    check(sizes == [(256, 192), (512, 384)] and shows(f'{work}/nex/game.nex-1.png', first),
          f"a NEX program's screens each at its size: {sizes}")
    r = run('convert', 'in/a.scr', '--bmp', cwd=work)
    check(r.returncode == 0 and shows(f'{work}/in/a.scr.bmp', first), 'beside the input without -o')

    # On a terminal (script gives the program one) a bar shows how far the run is.
    bar = subprocess.run(['script', '-qec', f'{MIREL} convert in/a.scr -o bar', '/dev/null'], cwd=work,
                         capture_output=True, timeout=120).stdout
    check(b'\r\x1b[K[' in bar and b'] 1/1' in bar, f'a progress bar on a terminal: {bar!r}')

    # In a terminal: the list on stdout wherever stdout goes, the bar only on a terminal stderr, drawn
    # at its last step before the summary, which is stderr's.
    shutil.copytree(f'{work}/in', f'{work}/tty', ignore=lambda d, names: [n for n in names if n.endswith('.bmp')])
    pane, status = in_terminal(f'{MIREL} convert tty -o tty-list > list.txt', work)
    listed = open(f'{work}/list.txt').read()
    check(status == 1 and sorted(listed.splitlines()) == ['tty/a.scr -> tty-list/tty/a.scr.png',
                                                          'tty/deeper/b.scr -> tty-list/tty/deeper/b.scr.png',
                                                          'tty/tape.tap -> tty-list/tty/tape.tap.png'],
          f'> list.txt in a terminal: the whole list in the file: {listed!r}')
    check(status == 1 and re.fullmatch(r'\[#{20}\] 4/4  \d+ files/s', pane[-2] or '') is not None
          and pane[-1] == '4 files: 3 pictures written, 1 refused' and 'tty/damaged.z80: too short for a picture' in pane,
          f'the terminal: the refusal, the bar at 4/4 with its rate, the summary under it: {pane[-4:]}')
    pane, status = in_terminal(f'{MIREL} convert tty/a.scr -o tty-errors 2> errors.txt', work)
    errors = open(f'{work}/errors.txt').read()
    check(status == 0 and pane[-1:] == ['tty/a.scr -> tty-errors/a.scr.png'] and errors == '1 file: 1 picture written, 0 refused\n',
          f'2> errors.txt in a terminal: the list on the terminal, no bar in the file: {pane[-2:]} {errors!r}')
    pane, status = in_terminal(f'{MIREL} convert - < tty/a.scr; {MIREL} convert tty/a.scr -o -', work)
    check(pane[-4:] == ['mirel: standard output is a terminal: a picture goes to a file (-o FILE or > FILE)',
                        "Try 'mirel convert --help'."] * 2 and status == 2,
          f'a picture to standard output on a terminal: a usage error, no bytes shown: {pane[-5:]} {status}')
    pane, status = in_terminal(f'{MIREL} convert -q tty -o tty-quiet', work)
    check(status == 1 and pane[-1:] == ['tty/damaged.z80: too short for a picture'] and os.path.exists(f'{work}/tty-quiet/tty/a.scr.png'),
          f'-q in a terminal: only the refusal: {pane[-3:]}')

    pane, status = in_terminal(f'{MIREL} convert tty -o tty-narrow > /dev/null', work, columns=30)
    check(status == 1 and pane[-2].startswith('[####################] 4/4') and len(pane[-2]) == 29
          and pane[-1] == '4 files: 3 pictures written, 1 refused' and pane[-3] == 'tty/damaged.z80: too short for a picture',
          f'a terminal narrower than the bar: the bar cut to its width, never wrapped: {pane[-4:]}')

    # The bar is redrawn a few times a second, not once a file, and tells the rate and the time left.
    os.makedirs(f'{work}/many')
    for i in range(3000):
        open(f'{work}/many/{i:04}.scr', 'wb').write(first)
    started = time.monotonic()
    raw = subprocess.run(['script', '-qec', f'{MIREL} convert -j 2 many -o many-out > many.txt', '/dev/null'], cwd=work,
                         capture_output=True, timeout=300).stdout
    took = time.monotonic() - started
    draws = raw.count(b'\r\x1b[K[')
    check(2 <= draws <= 3 + took * 5 and b'3000/3000' in raw and len(open(f'{work}/many.txt').read().splitlines()) == 3000,
          f'3000 files in {took:.1f} s: the bar drawn {draws} times')
    check(re.search(rb'\] \d+/3000  \d+ files/s  \d+:\d\d left', raw) is not None,
          f'the bar tells the rate and the time left: {raw[:300]!r}')
    shutil.rmtree(f'{work}/many-out')

    # info: the size, the layout and what holds it, the screens.
    open(f'{work}/giga.img', 'wb').write(first + second)
    open(f'{work}/disk.tzx', 'wb').write(b'ZXTape!\x1a\x01\x14' + b''.join(bytes([0x10, 0, 0]) + block[:2] + block[2:]
                                                                      for block in (tap_code('one', first)[:21],
                                                                                    tap_code('one', first)[21:])))
    r = run('info', 'in/a.scr', 'in/tape.tap', 'disk.scl', 'giga.img', 'disk.tzx', 'in/damaged.z80', cwd=work)
    check(r.returncode == 1 and r.stdout.splitlines() == [
        'in/a.scr\t256x192\tstandard screen\t-\t1 screen', 'in/tape.tap\t256x192\tstandard screen\tTAP tape\t2 screens',
        'disk.scl\t256x192\tstandard screen\tSCL archive\t2 screens', 'giga.img\t256x192\tGigascreen\t-\t1 screen',
        'disk.tzx\t256x192\tstandard screen\tTZX tape\t1 screen'],
          f'info: a line a file, and status 1 for the damaged one: {r.stdout!r}')

    # The thumbnail: 4:1 each way, every pixel the mean of its 4 x 4 block.
    r = run('thumbnail', '-s', '64', 'in/a.scr', 'thumb.png', cwd=work)
    rows = decode(first)
    with Image.open(f'{work}/thumb.png') as thumb:
        got = thumb.convert('RGB')
        means = all(got.getpixel((x, y)) == tuple((sum(rows[4 * y + j][3 * (4 * x + i) + k] for i in range(4) for j in range(4))
                                                  + 8) // 16 for k in range(3))
                    for y in range(48) for x in range(64))
        check(r.returncode == 0 and thumb.size == (64, 48) and means, f'a thumbnail of 64: {thumb.size}, area means')
    r = run('thumbnail', '-s', '400', 'in/a.scr', 'thumb.png', cwd=work)
    check(r.returncode == 0 and Image.open(f'{work}/thumb.png').size == (256, 192), 'never larger than the picture')
    r = run('thumbnail', 'in/damaged.z80', 'none.png', cwd=work)
    check(r.returncode == 1 and not os.path.exists(f'{work}/none.png'), 'no thumbnail of a damaged file')
    # XFCE's service makes an empty file for the thumbnail and reads it back
    # through the handle it keeps; a file with something in it is replaced
    # whole, and a link at the name is replaced, not written through.
    placeholder = os.open(f'{work}/service.png', os.O_RDWR | os.O_CREAT | os.O_EXCL, 0o600)
    r = run('thumbnail', '-s', '64', 'in/a.scr', 'service.png', cwd=work)
    through_handle = os.read(placeholder, 1 << 20)
    os.close(placeholder)
    check(r.returncode == 0 and through_handle.startswith(b'\x89PNG')
          and through_handle == open(f'{work}/service.png', 'rb').read() and Image.open(f'{work}/service.png').size == (64, 48),
          f'into the empty file a thumbnail service made: {len(through_handle)} bytes through its handle')
    for target in (b'not empty', b''):
        open(f'{work}/kept.png', 'wb').write(target)
        os.symlink('kept.png', f'{work}/linked.png')
        r = run('thumbnail', '-s', '64', 'in/a.scr', 'linked.png', cwd=work)
        check(r.returncode == 0 and open(f'{work}/kept.png', 'rb').read() == target
              and not os.path.islink(f'{work}/linked.png') and Image.open(f'{work}/linked.png').size == (64, 48),
              f'a link at the thumbnail\'s name to {target!r} replaced, never written through')
        os.remove(f'{work}/linked.png')
    open(f'{work}/old.png', 'wb').write(b'an older thumbnail' * 1000)
    before = os.stat(f'{work}/old.png').st_ino
    r = run('thumbnail', '-s', '64', 'in/a.scr', 'old.png', cwd=work)
    check(r.returncode == 0 and os.stat(f'{work}/old.png').st_ino != before and Image.open(f'{work}/old.png').size == (64, 48),
          'a file with something in it replaced whole by a new one, never written over')

    # The desktop's thumbnailer entry, run as the thumbnailers run it: mirel
    # found on the PATH, %s the size, %i the input, %o the output.
    entry = configparser.ConfigParser(interpolation=None)
    entry.read(os.path.join(DIST, 'mirel.thumbnailer'))
    section = entry['Thumbnailer Entry']
    os.makedirs(f'{work}/bin')
    os.symlink(MIREL, f'{work}/bin/{section["TryExec"]}')
    command = [{'%s': '96', '%i': f'{work}/in/tape.tap', '%o': f'{work}/entry.png'}.get(w, w)
               for w in shlex.split(section['Exec'])]
    done = subprocess.run(command, env=dict(os.environ, PATH=f'{work}/bin:' + os.environ['PATH']), timeout=60)
    check(done.returncode == 0 and Image.open(f'{work}/entry.png').size == (96, 72),
          "the thumbnailer entry's command writes the thumbnail")

    # The MIME definitions in a private data folder: names and signatures.
    shutil.copytree(DIST, f'{work}/data/mime/packages', ignore=lambda d, names: [n for n in names if n != 'mirel-mime.xml'])
    subprocess.run(['update-mime-database', f'{work}/data/mime'], check=True, capture_output=True, timeout=60)
    open(f'{work}/noname', 'wb').write(b'SINCLAIR\0')
    open(f'{work}/program', 'wb').write(bytes(nex))
    types = {}
    for name in ('in/a.scr', 'in/tape.tap', 'disk.scl', 'noname', 'program'):
        out = subprocess.run(['gio', 'info', '-a', 'standard::content-type', name], cwd=work, capture_output=True,
                             text=True, env=dict(os.environ, XDG_DATA_HOME=f'{work}/data'), timeout=60).stdout
        types[name] = out.split('standard::content-type: ')[-1].strip()
    check(types == {'in/a.scr': 'image/x-zx-spectrum-screen', 'in/tape.tap': 'application/x-zx-spectrum-tape',
                    'disk.scl': 'application/x-zx-spectrum-disk', 'noname': 'application/x-zx-spectrum-disk',
                    'program': 'image/x-zx-spectrum-next'},
          f'the MIME types by name and by signature: {types}')
    section_types = set(filter(None, section['MimeType'].split(';')))
    defined = set(part.split('"')[0] for part in open(os.path.join(DIST, 'mirel-mime.xml')).read().split('mime-type type="')[1:])
    check(section_types == defined, 'the thumbnailer takes every type defined')

    # What the viewer's settings do: scale, the second flash phase, smoothing, multicolour in colour or grey.
    r = run('convert', 'in/a.scr', '--scale', '2', '-o', 'big.png', cwd=work)
    with Image.open(f'{work}/big.png') as big:
        pixels = big.convert('RGB').tobytes()
        doubled = b''.join(b''.join(row[3 * (x // 2):3 * (x // 2) + 3] for x in range(512)) * 2 for row in decode(first))
        check(r.returncode == 0 and big.size == (512, 384) and pixels == doubled, '--scale 2: every pixel 2 x 2')
    check(big.mode == 'P', f'--scale 2 of a picture of few colours: an indexed PNG, not {big.mode}')
    # Only the colours a picture uses, at the smallest depth: one bit a pixel for
    # two colours, two for four (white on blue, and black on bright red beside it).
    bitmap = screen(4, False)[:6144]
    for colours, cells, depth in ((2, [0x0F] * 768, 1), (4, [0x0F, 0x50] * 384, 2)):
        open(f'{work}/few.scr', 'wb').write(bitmap + bytes(cells))
        r = run('convert', 'few.scr', '--force', '-o', 'few.png', cwd=work)
        written = open(f'{work}/few.png', 'rb').read() if r.returncode == 0 else b''
        check(written[24:26] == bytes([depth, 3]) and shows(f'{work}/few.png', bitmap + bytes(cells)),
              f'{colours} colours: an indexed PNG of {depth} bit(s) a pixel, the same pixels ({written[24:26]!r})')
    # --png-level: deflate's effort, the same pixels at every level; 0 stores the rows.
    sizes = {}
    for level in ('0', '9'):
        r = run('convert', 'in/a.scr', '--png-level', level, '-o', f'level{level}.png', cwd=work)
        sizes[level] = os.path.getsize(f'{work}/level{level}.png') if r.returncode == 0 else 0
        check(r.returncode == 0 and shows(f'{work}/level{level}.png', first), f'--png-level {level}: the same pixels')
    check(sizes['0'] >= 192 * (256 // 8 + 1) and sizes['0'] > 1.2 * sizes['9'], f'--png-level 0 stores, 9 deflates: {sizes}')
    r = run('convert', 'in/tape.tap', '--screen', '2', '--flash-phase', '-o', 'phase.png', cwd=work)
    with Image.open(f'{work}/phase.png') as phase:
        check(r.returncode == 0 and phase.convert('RGB').tobytes() == b''.join(decode(third, True))
              and b''.join(decode(third, True)) != b''.join(decode(third)), '--flash-phase: the second phase')
    r = run('convert', 'in/a.scr', '--smooth', '-o', 'smooth.png', cwd=work)
    with Image.open(f'{work}/smooth.png') as smooth:
        check(r.returncode == 0 and smooth.size == (256, 192) and smooth.convert('RGB').tobytes() != b''.join(decode(first)),
              '--smooth: the smoothing filter ran')
    open(f'{work}/multi.mlt', 'wb').write(screen(5, False)[:6144] + screen(6, False)[:6144])
    grey = run('convert', 'multi.mlt', '--multicolour', 'grey', '-o', 'grey.png', cwd=work)
    colour = run('convert', 'multi.mlt', '--multicolour', 'colour', '-o', 'colour.png', cwd=work)
    with Image.open(f'{work}/grey.png') as g, Image.open(f'{work}/colour.png') as c:
        greys = all(p[0] == p[1] == p[2] for p in g.convert('RGB').getdata())
        check(grey.returncode == colour.returncode == 0 and greys and g.convert('RGB').tobytes() != c.convert('RGB').tobytes(),
              '--multicolour grey and colour')

    # A palette of the configuration, by its name with or without "palette_"; a border round the picture in
    # the file's own colour, a ZX colour, a colour of one's own, or the picture's edges; smoothing takes the
    # border colour beyond the edges, as the viewer does.
    soft = [int(line.split('=')[1], 16) for line in
            open(os.path.join(DIST, 'Mirel.cfg.sample')).read().split('[palette_soft]')[1].split()[:16]]
    shutil.copy(os.path.join(DIST, 'Mirel.cfg.sample'), f'{work}/Mirel.cfg')
    with open(f'{work}/Mirel.cfg', 'a') as cfg:
        cfg.write('\n[mine]\n' + ''.join(f'{"0123456789ABCDEF"[i]}={c:06X}\n' for i, c in enumerate(reversed(soft))))
    for name, colours in (('soft', soft), ('palette_soft', soft), ('mine', soft[::-1])):
        r = run('convert', 'in/a.scr', '--config', 'Mirel.cfg', '--palette', name, '--force', '-o', 'soft.png', cwd=work)
        check(r.returncode == 0 and shows(f'{work}/soft.png', first, colours) and colours != PALETTE,
              f'--palette {name}: {r.stderr!r}')
    for words, told in ((['--config', 'Mirel.cfg', '--palette', 'none'], 'mirel: no palette none in Mirel.cfg'),
                        (['--config', 'nowhere.cfg'], 'mirel: nowhere.cfg: No such file or directory')):
        r = run('convert', 'in/a.scr', *words, cwd=work)
        check(r.returncode == 2 and r.stderr.strip() == told, f'{words}: status 2 and why: {r.stderr!r}')

    blue = bytes(6144) + bytes([1 << 3]) * 768  # paper blue, no ink: every edge blue
    open(f'{work}/blue.scr', 'wb').write(blue)
    sna = bytearray(27) + bytes(49152)
    sna[26] = 3  # a magenta border
    sna[27:27 + 6912] = blue
    open(f'{work}/bordered.sna', 'wb').write(sna)
    for name, words, colour in (('blue.scr', ['--border-colour', '2'], 0xC00000),
                                ('blue.scr', ['--border-colour', '#00FF80'], 0x00FF80),
                                ('blue.scr', ['--border-colour', 'auto'], 0x0000C0),
                                ('blue.scr', [], 0x0000C0),
                                ('bordered.sna', ['--border-colour', '2'], 0xC000C0)):
        r = run('convert', name, '--border', '8', *words, '--force', '-o', 'framed.png', cwd=work)
        with Image.open(f'{work}/framed.png') as framed:
            rgb = framed.convert('RGB')
            ring = {rgb.getpixel((x, y)) for x in range(272) for y in range(208) if not (8 <= x < 264 and 8 <= y < 200)}
            inside = rgb.crop((8, 8, 264, 200)).tobytes() == b''.join(decode(blue))
            check(r.returncode == 0 and framed.size == (272, 208) and inside and ring == {tuple(colour.to_bytes(3, 'big'))},
                  f'--border 8 {words} round {name}: {ring}')
    r = run('info', '--json', 'bordered.sna', cwd=work)
    check(r.returncode == 0 and json.loads(r.stdout) == {'file': 'bordered.sna', 'layout': 'standard screen', 'container': 'SNA snapshot',
                                                         'width': 256, 'height': 192, 'screens': 1, 'colours': 1,
                                                         'border': 'C000C0', 'flashes': False, 'palette': 'built-in'},
          f'an SNA snapshot told as Z80 and SZX snapshots are: {r.stdout!r}')
    r = run('convert', 'blue.scr', '--smooth', '--force', '-o', 'soft-edge.png', cwd=work)
    check(r.returncode == 0 and shows(f'{work}/soft-edge.png', blue), '--smooth of one colour to its edges: unchanged')
    r = run('convert', 'blue.scr', '--smooth', '--border-colour', '2', '--force', '-o', 'soft-edge.png', cwd=work)
    with Image.open(f'{work}/soft-edge.png') as smooth:
        rgb = smooth.convert('RGB')
        check(r.returncode == 0 and rgb.getpixel((100, 0)) == (38, 0, 154) and rgb.getpixel((0, 0)) == (77, 0, 115)
              and rgb.getpixel((100, 100)) == (0, 0, 192), f'--smooth with a red border: edges take it {rgb.getpixel((0, 0))}')

    r = run('convert', 'in', '-o', 'dry', '--screen', 'all', '--dry-run', cwd=work)
    check(r.returncode == 1 and 'in/tape.tap -> dry/in/tape.tap-2.png' in r.stdout.splitlines() and not os.path.exists(f'{work}/dry')
          and r.stderr.strip().endswith('4 files: 4 pictures to write (a dry run), 1 refused'),
          f'--dry-run lists what it would write, writes nothing: {r.stdout!r} {r.stderr!r}')

    # info's machine-readable form, a name with a quote in it.
    shutil.copy(f'{work}/in/a.scr', f'{work}/q"uote.scr')
    r = run('info', '--json', 'q"uote.scr', 'in/tape.tap', cwd=work)
    # The colours a picture shows, counted from the picture rules' own decoding.
    def colours(data):
        rgb = b''.join(decode(data))
        return len({rgb[i:i + 3] for i in range(0, len(rgb), 3)})
    plain = {'border': None, 'flashes': False, 'palette': 'built-in'}
    check(r.returncode == 0 and [json.loads(l) for l in r.stdout.splitlines()] ==
          [{'file': 'q"uote.scr', 'layout': 'standard screen', 'container': None, 'width': 256, 'height': 192, 'screens': 1,
            'colours': colours(first), **plain},
           {'file': 'in/tape.tap', 'layout': 'standard screen', 'container': 'TAP tape', 'width': 256, 'height': 192,
            'screens': 2, 'colours': colours(second), **plain}], f'info --json: {r.stdout!r}')
    open(f'{work}/flash.scr', 'wb').write(third)
    r = run('info', '--json', 'flash.scr', cwd=work)
    check(r.returncode == 0 and json.loads(r.stdout)['flashes'] is True, f'info --json tells flashing cells: {r.stdout!r}')
    r = run('convert', 'missing.scr', cwd=work)
    check(r.returncode == 1 and 'missing.scr: No such file or directory' in r.stderr, f'a missing file says so: {r.stderr!r}')

    # Names that could drive a terminal are shown escaped on one; a pipe gets them exactly.
    os.makedirs(f'{work}/names')
    titled, cleared, hidden = b'\x1b]0;title\x07red\x1b[31m.scr', b'\x1b[2Jgone.scr', b'\xc2\x9b31mx\xe2\x80\xaeabc.scr'
    for name, data in ((titled, first), (cleared, b'\x00' * 40), (hidden, first)):
        open(os.path.join(os.fsencode(work), b'names/' + name), 'wb').write(data)
    r = subprocess.run([MIREL, 'convert', 'names', '-o', 'names-out'], cwd=work, capture_output=True, timeout=120)
    check(r.stderr.splitlines()[0] == rb'names/\x1B[2Jgone.scr: too short for a picture' and b'\x1b' not in r.stderr,
          f'a refused name on stderr, escaped: {r.stderr!r}')
    check(any(l.startswith(b'names/' + titled + b' -> ') for l in r.stdout.splitlines()), f'into a pipe exactly: {r.stdout!r}')
    raw = subprocess.run(['script', '-qec', f'{MIREL} convert names -o names-tty; {MIREL} info names', '/dev/null'], cwd=work,
                         capture_output=True, timeout=120).stdout
    shown = raw.replace(b'\r\x1b[K', b'')
    check(rb'names/\x1B]0;title\x07red\x1B[31m.scr -> ' in shown and rb'names/\xC2\x9B31mx\xE2\x80\xAEabc.scr -> ' in shown
          and rb'names/\x1B[2Jgone.scr: too short' in shown and rb'names/\xC2\x9B31mx\xE2\x80\xAEabc.scr' + b'\t256x192' in shown,
          f'on a terminal every control and reordering character escaped: {shown!r}')
    check(not any(bad in shown for bad in (b'\x07', b'\x1b]', b'\x1b[31m', b'\x1b[2J', b'\xc2\x9b', b'\xe2\x80\xae')),
          'none of them reaches the terminal')

    # JSON: every string valid UTF-8 with all it must escape escaped; a name that is no UTF-8 has U+FFFD for
    # each stray byte and its exact bytes in hexadecimal beside it.
    os.makedirs(f'{work}/json-names')
    odd = [b'back\\slash.scr', b'caf\xe9.scr', b'del\x7f.scr', b'over\xc0\xaflong.scr', b'q"uote.scr', b'tab\there.scr',
           b'unit\x1fsep.scr']
    for name in odd:
        open(os.path.join(os.fsencode(work), b'json-names/' + name), 'wb').write(first)
    r = subprocess.run([MIREL, 'info', '--json', 'json-names'], cwd=work, capture_output=True, timeout=120)
    try:
        records = [json.loads(line.decode('utf-8')) for line in r.stdout.splitlines()]
    except ValueError as error:
        records = str(error)
    expected = [{'file': f'json-names/{name.decode("utf-8", "replace")}', 'layout': 'standard screen', 'container': None,
                 'width': 256, 'height': 192, 'screens': 1, 'colours': 15, 'border': None, 'flashes': False,
                 'palette': 'built-in'} for name in odd]
    for stray in (1, 3):
        expected[stray]['file_hex'] = (b'json-names/' + odd[stray]).hex()
    check(records == expected and b'\x7f' not in r.stdout, f'info --json of odd names: {records}')
    r = run('convert', '--json', '--screen', 'all', 'in/tape.tap', 'in/damaged.z80', '-o', 'json-out', cwd=work)
    try:
        records = sorted((json.loads(line) for line in r.stdout.splitlines()), key=lambda o: (o['input'], o['screen'] or 0))
    except ValueError as error:
        records = [str(error)]
    check(r.returncode == 1 and [{k: v for k, v in o.items() if k != 'output'} for o in records] == [
        {'input': 'in/damaged.z80', 'screen': None, 'status': 'refused', 'reason': 'too short for a picture'},
        {'input': 'in/tape.tap', 'screen': 1, 'status': 'written', 'reason': None},
        {'input': 'in/tape.tap', 'screen': 2, 'status': 'written', 'reason': None}] and records[0]['output'] is None
          and shows(f'{work}/{records[1]["output"]}', second) and shows(f'{work}/{records[2]["output"]}', third),
          f'convert --json: a record an output or refusal: {records}')

    r = run('convert', '--json', '--dry-run', 'in/a.scr', '-o', 'json-dry', cwd=work)
    check(r.returncode == 0 and [(o['status'], o['screen'], o['reason']) for o in map(json.loads, r.stdout.splitlines())]
          == [('dry-run', None, None)] and not os.path.exists(f'{work}/json-dry'), f'convert --json --dry-run: {r.stdout!r}')

    # info walks folders like convert, and tells them in name order whatever worker finished first.
    r = run('info', '-j', '4', 'many', cwd=work)
    check(r.returncode == 0 and [l.split('\t')[0] for l in r.stdout.splitlines()] == [f'many/{i:04}.scr' for i in range(3000)],
          f'info of a folder on 4 workers, in order: {r.stdout[:200]!r}')
    r = run('info', '-q', 'in', cwd=work)
    check(r.returncode == 1 and r.stdout == '' and 'in/damaged.z80: too short for a picture' in r.stderr.splitlines(),
          f'info -q: only the refusals, and the status: {r.stdout!r} {r.stderr!r}')
    r = subprocess.run([MIREL, 'info', 'in/a.scr', 'in/damaged.z80', 'in/tape.tap'], cwd=work, stdout=subprocess.PIPE,
                       stderr=subprocess.STDOUT, text=True, timeout=60)
    check([l.split('\t')[0] for l in r.stdout.splitlines()] == ['in/a.scr', 'in/damaged.z80: too short for a picture', 'in/tape.tap'],
          f'info into one pipe with its refusals: the lines in the order of the files: {r.stdout!r}')
    # Lists of inputs: lines (a CR before the end dropped), standard input, NUL-separated names.
    open(f'{work}/list.txt', 'w').write('in/a.scr\r\n\nin/tape.tap\n')
    listed = run('info', '--files-from', 'list.txt', cwd=work)
    piped = subprocess.run([MIREL, 'info', '--files-from=-'], cwd=work, input='in/a.scr\nin/tape.tap', capture_output=True,
                           text=True, timeout=60)
    open(f'{work}/new\nline.scr', 'wb').write(first)
    nul = subprocess.run([MIREL, 'info', '-0', '--files-from', '-'], cwd=work, input=b'new\nline.scr\0in/tape.tap\0',
                         capture_output=True, timeout=60)
    check([l.split('\t')[0] for l in listed.stdout.splitlines()] == ['in/a.scr', 'in/tape.tap'] and listed.stdout == piped.stdout
          and nul.stdout.split(b'\t')[0] == b'new\nline.scr' and nul.stdout.count(b'\n') == 3 and nul.returncode == 0,
          f'--files-from a file, standard input and -0: {listed.stdout!r} {nul.stdout!r}')
    # A listed "-" is the file of that name, never standard input (here empty).
    open(f'{work}/-', 'wb').write(first)
    open(f'{work}/dash.txt', 'w').write('-\n')
    dash = subprocess.run([MIREL, 'info', '--files-from', 'dash.txt'], cwd=work, input=b'', capture_output=True, timeout=60)
    check(dash.returncode == 0 and dash.stdout.startswith(b'./-\t'), f'a listed "-" is a file: {dash.stdout!r} {dash.stderr!r}')
    os.remove(f'{work}/-')

    # -j: by default one worker a CPU the process may use (taskset's), told by the threads it starts.
    mine = sorted(os.sched_getaffinity(0))

    def threads(*words, cpus=','.join(map(str, mine))):
        trace = f'{work}/threads.trace'
        subprocess.run(['taskset', '-c', cpus, 'strace', '-f', '-qq', '-e', 'trace=clone,clone3', '-o', trace, MIREL, 'info',
                        *words, 'many'], cwd=work, capture_output=True, timeout=300,
                       env=dict(os.environ, ASAN_OPTIONS='detect_leaks=0'))
        return open(trace).read().count('CLONE_THREAD')
    alone = threads('-j', '1')
    pair, one = f'{mine[0]},{mine[-1]}', str(mine[-1])
    check(len(mine) >= 2 and [threads(cpus=pair) - alone, threads(cpus=one) - alone, threads('-j', '3', cpus=one) - alone] == [1, 0, 2],
          'workers: as many as taskset gives, or as -j says')

    # --opt=value, and -- before a name that looks like an option.
    r = run('convert', '--screen=2', '--output=equals.png', 'in/tape.tap', cwd=work)
    check(r.returncode == 0 and shows(f'{work}/equals.png', third), f'--screen=2 --output=equals.png: {r.stderr!r}')
    shutil.copy(f'{work}/in/a.scr', f'{work}/-dash.scr')
    r = run('info', '--', '-dash.scr', cwd=work)
    check(r.returncode == 0 and r.stdout.startswith('-dash.scr\t256x192'), f'-- ends the options: {r.stdout!r} {r.stderr!r}')

    # Refusals say why.
    reasons = {'empty.scr': b'', 'short.scr': bytes(100), 'cut.tzx': b'ZXTape!\x1a\x01\x14\x10\x00\x00\x05\x00',
               'text.tzx': b'ZXTape!\x1a\x01\x14\x30\x03abc', 'odd.scr': bytes(range(256)) * 28}
    for name, data in reasons.items():
        open(f'{work}/{name}', 'wb').write(data)
    r = run('info', *reasons, cwd=work)
    check(r.returncode == 1 and r.stdout == '' and r.stderr.splitlines() == [
        'empty.scr: an empty file', 'short.scr: too short for a picture', 'cut.tzx: a damaged block (TZX tape)',
        'text.tzx: no screen inside (TZX tape)', 'odd.scr: not a picture Mirel reads'], f'why each is refused: {r.stderr!r}')

    # - : one picture from standard input, or to standard output.
    def shows_bytes(data, picture):
        if not data.endswith(b'IEND\xaeB`\x82'):  # nothing after the PNG
            return False
        try:
            with Image.open(io.BytesIO(data)) as image:
                return image.size == (256, 192) and image.convert('RGB').tobytes() == b''.join(decode(picture))
        except OSError:
            return False
    piped = subprocess.run([MIREL, 'convert', '-'], cwd=work, input=first, capture_output=True, timeout=60)
    out = subprocess.run([MIREL, 'convert', 'in/tape.tap', '--screen', '2', '-o', '-'], cwd=work, capture_output=True, timeout=60)
    named = subprocess.run([MIREL, 'convert', '-', '-o', 'piped.bmp'], cwd=work, input=first, capture_output=True, timeout=60)
    check(piped.returncode == out.returncode == named.returncode == 0 and shows_bytes(piped.stdout, first)
          and shows_bytes(out.stdout, third) and shows(f'{work}/piped.bmp', first) and open(f'{work}/piped.bmp', 'rb').read(2) == b'BM',
          f'convert - and -o -: {piped.stderr!r} {out.stderr!r} {named.stderr!r}')
    r = subprocess.run([MIREL, 'convert', '-', '-o', 'in'], cwd=work, input=first, capture_output=True, timeout=60)
    check(r.returncode == 2 and r.stderr.startswith(b'mirel: standard input takes -o FILE or -o -'), f'- into a folder: {r.stderr!r}')
    r = run('convert', 'in', '-o', '-', cwd=work)
    check(r.returncode == 2 and r.stdout == '' and r.stderr.startswith("mirel: -o - takes one picture, not a folder's"),
          f'a folder to standard output: {r.stderr!r}')
    open(f'{work}/empty-list.txt', 'w').close()
    r = run('convert', '--files-from', 'empty-list.txt', cwd=work)
    check(r.returncode == 0 and r.stderr == '0 files: 0 pictures written, 0 refused\n', f'an empty list: {r.stderr!r}')

    # Screen numbers padded to the count's digits, so that they sort.
    open(f'{work}/ten.tap', 'wb').write(b''.join(tap_code(f's{i}', screen(10 + i, False)) for i in range(10)))
    r = run('convert', 'ten.tap', '--screen', 'all', '-o', 'ten', cwd=work)
    names = sorted(os.listdir(f'{work}/ten'))
    check(r.returncode == 0 and [n[-7:] for n in names] == [f'-{i:02}.png' for i in range(1, 11)]
          and shows(f'{work}/ten/{names[9]}', screen(19, False)), f'ten screens numbered -01 to -10: {names}')

    # A FIFO named like a picture is refused at once, never waited for.
    os.mkfifo(f'{work}/waits.scr')
    for words in (['info', 'waits.scr'], ['convert', 'waits.scr'], ['thumbnail', 'waits.scr', 'waits.png']):
        try:
            r = subprocess.run([MIREL, *words], cwd=work, capture_output=True, text=True, timeout=10)
            check(r.returncode == 1 and r.stderr.splitlines()[:1] == ['waits.scr: not a regular file'],
                  f'{words[0]} of a FIFO says so: {r.stderr!r}')
        except subprocess.TimeoutExpired:
            check(False, f'{words[0]} of a FIFO waits for a writer')
            os.close(os.open(f'{work}/waits.scr', os.O_WRONLY | os.O_NONBLOCK))

    # Names that are no UTF-8 (Latin-1 "caf\xe9") keep their extension: it chooses the layout.
    for name, size in ((b'caf\xe9.shr', 12288), (b'caf\xe9.slr', 12288), (b'caf\xe9.atr', 768)):
        open(os.path.join(os.fsencode(work), name), 'wb').write(bytes(random.Random(size).randrange(128) for _ in range(size)))
    r = subprocess.run([MIREL, 'info', b'caf\xe9.shr', b'caf\xe9.slr', b'caf\xe9.atr'], cwd=work, capture_output=True,
                       timeout=120)
    layouts = [l.split(b'\t')[2] for l in r.stdout.splitlines()]
    check(r.returncode == 0 and layouts == [b'Next hi-res', b'Next LoRes', b'attributes only'],
          f'the extension of a name in Latin-1: {r.stdout!r} {r.stderr!r}')

    for words in (['frob'], ['convert'], ['convert', 'x', '--screen', '0'], ['convert', 'x', '--colour'],
                  ['info', 'x', '--force'], ['thumbnail', 'x'], ['thumbnail', '-s', '0', 'x', 'y'],
                  ['convert', 'x', '--bmp', '--scale', '2'], ['convert', 'x', '--scale', '17'],
                  ['convert', 'x', '--multicolour', 'red'], ['thumbnail', 'x', 'y', '--json'],
                  ['convert', 'x', '--force=yes'], ['convert', 'x', '-j', '0'], ['convert', 'x', '-0'],
                  ['info', '--files-from', 'nowhere.txt'], ['help', 'frob'], ['convert', 'x', 'y', '-o', '-'],
                  ['convert', 'x', '--screen', 'all', '-o', '-'], ['convert', '-', '--json'],
                  ['convert', 'x', '--palette', 'soft'], ['convert', 'x', '--border', '65'], ['convert', 'x', '--border', ''],
                  ['convert', 'x', '--bmp', '--border', '1'], ['convert', 'x', '--border-colour', '8'],
                  ['convert', 'x', '--border-colour', '12345'], ['convert', 'x', '--scale', ' 2'],
                  ['convert', 'x', '--scale', '+2'], ['convert', 'x', '--border-colour', '0x1234'],
                  ['convert', 'x', '--border-colour', ' 12345'], ['convert', 'x', '--update', '--force'],
                  ['info', 'x', '--update'],
                  ['convert', 'x', '--png-level', '10'], ['convert', 'x', '--png-level', '-1'],
                  ['info', 'x', '--png-level', '1']):
        r = run(*words, cwd=work)
        command = words[0] if words[0] in ('convert', 'info', 'thumbnail') else ''
        hint = f"Try 'mirel {command + ' ' if command else ''}--help'."
        lines = r.stderr.splitlines()
        check(r.returncode == 2 and len(lines) == 2 and lines[0].startswith('mirel: ') and lines[1] == hint
              and r.stdout == '', f'usage error: one line and the hint: {words} {r.stderr!r}')
    r = run('--help', cwd=work)
    check(r.returncode == 0 and r.stdout.startswith('Usage: mirel convert'), '--help')
    for option in ('-L, --follow-links', '--update', '--png-level N', '-j, --jobs N', '--files-from LIST', '-0, --null',
                   '-q, --quiet', '--json', '--version'):
        check(option in r.stdout, f'--help tells of {option}')
    for command in ('convert', 'info', 'thumbnail'):
        asked, own = run('help', command, cwd=work), run(command, '--help', cwd=work)
        check(asked.returncode == own.returncode == 0 and asked.stdout == own.stdout
              and asked.stdout.startswith(f'Usage: mirel {command} ') and len(asked.stdout) < len(r.stdout),
              f'mirel help {command} and mirel {command} --help: its own help')
    # The manual page and the completions know every option the help tells of.
    options = sorted(set(re.findall(r'(?<![\w-])--[a-z][a-z0-9-]*', r.stdout)) - {'--opt'})
    completions = os.path.join(DIST, 'completions')
    page = open(os.path.join(DIST, '..', 'docs', 'mirel.1')).read()
    bash, zsh, fish = (open(os.path.join(completions, n)).read() for n in ('mirel.bash', '_mirel', 'mirel.fish'))
    missing = [(o, where) for o in options for where, known in (
        ('mirel.1', o.replace('-', '\\-') in page), ('bash', re.search(rf'(?<![\w-]){o}(?![\w-])', bash)),
        ('zsh', re.search(rf"(?<![\w-]){o}(?![\w-])", zsh)), ('fish', f'-l {o[2:]} ' in fish)) if not known]
    check(len(options) > 20 and not missing, f'{len(options)} options in the manual page and the completions; missing {missing}')
    bare = run(cwd=work)
    check(bare.returncode == 2 and bare.stdout == '' and bare.stderr.startswith('Usage: mirel convert')
          and len(bare.stderr.splitlines()) == 4, f'a bare mirel: the usage on stderr, status 2: {bare.stderr!r}')
    version = run('--version', cwd=work)
    project = re.search(r'project\(Mirel VERSION (\S+)', open(os.path.join(DIST, '..', 'CMakeLists.txt')).read())[1]
    check(version.returncode == 0 and version.stdout == f'mirel {project}\n', f'--version: {version.stdout!r}')

    output_name_checks(work, first, third)
    archive_checks(work)
    interruption_checks(work)

    finish()


if __name__ == '__main__':
    main()
