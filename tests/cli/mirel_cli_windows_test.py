#!/usr/bin/python3
"""The Windows console build under Wine, for what Windows does its own way:
names in any script (Wine's code page here is 1252, as a Western system's,
which holds no Cyrillic), backslashes and
drive paths, folders given with a trailing backslash, files written in
binary (a PNG's signature holds a line feed), output made of plain lines
when it is no console, JSON records in UTF-8, standard input and output in binary.

    mirel_cli_windows_test.py WINE_RUN MIREL_EXE
"""
import json
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

from PIL import Image

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..'))
from zx_pictures import decode, scl, screen, sxg, tap_code  # noqa: E402
from checks import check, finish  # noqa: E402

WINE_RUN, MIREL = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])


def run(*args, cwd):
    r = subprocess.run([WINE_RUN, '64', MIREL, *args], cwd=cwd, capture_output=True, timeout=600)
    return r.returncode, r.stdout.decode('utf-8', 'replace').replace('\r\n', '\n'), \
        r.stderr.decode('utf-8', 'replace').replace('\r\n', '\n')


def windows(path):
    return 'Z:' + path.replace('/', '\\')


def pixels(path):
    with Image.open(path) as image:
        image.load()
        return image.size, image.convert('RGB').tobytes()


def files_under(folder):
    return sorted(os.path.relpath(os.path.join(d, n), folder).replace(os.sep, '\\') for d, _, names in os.walk(folder)
                  for n in names)


def archive_checks(work):
    """One name with every extension, nested folders and a link back up (which Windows programs see as a
    folder like any other), the run's own outputs beside the inputs, -o names as typed."""
    first, second = screen(21, False), screen(22, True)
    arc = f'{work}/arc'
    os.makedirs(f'{arc}/Коллекция/deep/er')
    for kind, data in (('scr', first), ('tap', tap_code('one', second) + tap_code('two', first)), ('img', first + second),
                       ('scl', scl([('shot', 'C', first)])), ('sxg', sxg(64, 256)), ('mlt', first[:6144] * 2)):
        open(f'{arc}/Коллекция/X.{kind}', 'wb').write(data)
    open(f'{arc}/Коллекция/deep/er/X.scr', 'wb').write(second)
    os.symlink('..', f'{arc}/Коллекция/deep/up')
    own = ['Коллекция\\X.img.png', 'Коллекция\\X.mlt.png', 'Коллекция\\X.scl.png', 'Коллекция\\X.scr.png',
           'Коллекция\\X.sxg.png', 'Коллекция\\X.tap.png', 'Коллекция\\deep\\er\\X.scr.png']
    status, out, err = run('convert', 'arc\\Коллекция', '-o', 'arc-out', cwd=work)
    check(status == 0 and files_under(f'{work}/arc-out') == own and err.splitlines()[0] ==
          'arc\\Коллекция\\deep\\up: a link back to a folder above it, not followed' and pixels(f'{work}/arc-out/Коллекция/X.tap.png')[1] ==
          b''.join(decode(second)), f'every kind, one name: an output each, no loop: {files_under(f"{work}/arc-out")} {err!r}')
    status, out, err = run('convert', 'arc\\Коллекция', '-o', 'arc-out', cwd=work)
    check(status == 0 and err.strip().endswith('\n7 files: 0 pictures written, 7 kept, 0 refused'),
          f'a rerun keeps them all: {err!r}')
    status, out, err = run('convert', 'arc\\Коллекция', cwd=work)
    status, out, err = run('convert', 'arc\\Коллекция', cwd=work)
    check(status == 0 and err.strip().endswith('\n7 files: 0 pictures written, 7 kept, 0 refused'),
          f'outputs beside the inputs are not taken as inputs: {err!r}')
    status, out, err = run('convert', 'arc\\Коллекция\\X.scr', 'arc\\Коллекция\\deep\\er\\X.scr', '-o', 'clash', cwd=work)
    check(status == 2 and 'both make clash\\X.scr.png' in err and not os.path.exists(f'{work}/clash'),
          f'two inputs for one output: told before anything is written: {err!r}')
    status, out, err = run('convert', 'arc\\Коллекция\\X.scr', 'arc\\Коллекция\\X.tap', '-o', 'x.png', cwd=work)
    check(status == 2 and not os.path.exists(f'{work}/x.png'), f'-o x.png for two inputs: a usage error: {err!r}')
    status, out, err = run('convert', 'arc\\Коллекция\\X.scr', '-o', 'Z.BMP', cwd=work)
    check(status == 0 and 'Z.BMP' in os.listdir(work) and open(f'{work}/Z.BMP', 'rb').read(2) == b'BM',
          f'-o Z.BMP: that name, a BMP: {err!r}')
    status, out, err = run('convert', 'arc\\Коллекция\\X.scr', '-o', 'arc\\Коллекция\\X.scr\\inside', cwd=work)
    check(status == 2, f'an -o folder that cannot be made: status 2 ({status}, {err!r})')


def interruption_checks(work):
    """Ctrl+C as a terminal sends it, to the whole group (Wine makes it the console's event): the files in hand
    finished whole, nothing more begun, no temporary left; the same command does the rest."""
    os.makedirs(f'{work}/many')
    for i in range(300):
        open(f'{work}/many/p{i:03}.scr', 'wb').write(screen(100 + i % 5, False))
    words = [WINE_RUN, '64', MIREL, 'convert', 'many', '-o', 'many-out', '--scale', '8', '-j', '2']
    p = subprocess.Popen(words, cwd=work, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, start_new_session=True)
    for _ in range(60000):
        if os.path.isdir(f'{work}/many-out/many') and os.listdir(f'{work}/many-out/many'):
            break
        time.sleep(0.01)
    os.killpg(p.pid, signal.SIGINT)
    told = p.communicate(timeout=600)[1].decode('utf-8', 'replace').strip().splitlines()[-1:]
    left = os.listdir(f'{work}/many-out/many')
    whole = all(n.endswith('.png') and pixels(f'{work}/many-out/many/{n}')[0] == (2048, 1536) for n in left)
    check(0 < len(left) < 300 and whole and told == [f'mirel: interrupted, {300 - len(left)} files not begun '
                                                     '(the same command does the rest)'],
          f'Ctrl+C: {len(left)} of 300 written, each whole, no temporary, the rest told: {told} {left[:3]}')
    status, out, err = run('convert', 'many', '-o', 'many-out', '--scale', '8', cwd=work)
    check(status == 0 and err.strip().endswith(f'300 files: {300 - len(left)} pictures written, {len(left)} kept, 0 refused')
          and len(os.listdir(f'{work}/many-out/many')) == 300, f'the rerun does the rest: {err[-80:]!r}')


def main():
    work = tempfile.mkdtemp(prefix='mirel-cli-win-')
    first, second, third = screen(1, False), screen(2, False), screen(3, True)
    os.makedirs(f'{work}/in/Папка')
    open(f'{work}/in/Папка/Картинка.scr', 'wb').write(first)
    open(f'{work}/in/damaged.scr', 'wb').write(b'\x07' * 100)
    open(f'{work}/in/tape.tap', 'wb').write(tap_code('one', second) + tap_code('two', third))

    status, out, err = run('convert', windows(f'{work}/in') + '\\', '-o', windows(f'{work}/out/new') + '\\',
                           '--screen', 'all', cwd=work)
    check(status == 1, f'a damaged file among good ones: status 1 ({status})')
    check(f'{windows(work)}\\in\\damaged.scr: too short for a picture' in err.splitlines(),
          f'its line on stderr, in the path as given: {err!r}')
    check(pixels(f'{work}/out/new/in/Папка/Картинка.scr.png') == ((256, 192), b''.join(decode(first))),
          'a folder with a trailing backslash walked and named under -o; a Cyrillic name kept; the PNG whole (binary)')
    check(pixels(f'{work}/out/new/in/tape.tap-2.png')[1] == b''.join(decode(third)), "a tape's screens numbered")
    check(f'{windows(work)}\\in\\Папка\\Картинка.scr -> {windows(work)}\\out\\new\\in\\Папка\\Картинка.scr.png'
          in out.splitlines(), f'plain lines when no console, with backslashes: {out!r}')
    check('\r' not in err and '\033' not in err and err.strip().endswith('3 files: 3 pictures written, 1 refused'),
          f'no progress bar into a pipe, and a summary: {err!r}')

    status, out, err = run('convert', 'in\\tape.tap', '--screen', '2', '-o', 'single.bmp', cwd=work)
    check(status == 0 and err.strip() == '1 file: 1 picture written, 0 refused', f'one file told so: {err!r}')
    check(pixels(f'{work}/single.bmp') == ((256, 192), b''.join(decode(third))),
          'a relative path with a backslash; BMP by the output name, whole')

    status, out, err = run('info', '--json', 'in\\Папка\\Картинка.scr', cwd=work)
    described = json.loads(out) if status == 0 else {}
    check(described == {'file': 'in\\Папка\\Картинка.scr', 'layout': 'standard screen', 'container': None,
                        'width': 256, 'height': 192, 'screens': 1, 'colours': 15, 'border': None, 'flashes': False,
                        'palette': 'built-in'},
          f'info --json in UTF-8: {out!r} {err!r}')

    # convert --json: every name in UTF-8, backslashes escaped; a screen number for each of a tape's.
    status, out, err = run('convert', '--json', '--screen', 'all', 'in', '-o', 'json', cwd=work)
    try:
        records = sorted((json.loads(line) for line in out.splitlines()), key=lambda o: (o['input'], o['screen'] or 0))
    except ValueError as error:
        records = [str(error)]
    check(status == 1 and [(o['input'], o['screen'], o['status']) for o in records] == [
        ('in\\damaged.scr', None, 'refused'), ('in\\tape.tap', 1, 'written'), ('in\\tape.tap', 2, 'written'),
        ('in\\Папка\\Картинка.scr', None, 'written')] and pixels(f'{work}/' + records[3]['output'].replace('\\', '/'))[1] == b''.join(decode(first)),
          f'convert --json: {records}')

    # - : standard input and output in binary (a text mode would make a PNG's line feed CR LF, and a
    # screen's Ctrl+Z byte its end).
    windows_first = bytearray(first)
    windows_first[0:4] = b'\x1a\r\n\x1a'
    open(f'{work}/input.scr', 'wb').write(windows_first)
    piped = subprocess.run([WINE_RUN, '64', MIREL, 'convert', '-'], cwd=work, capture_output=True, timeout=600,
                           env=dict(os.environ, MIREL_WINE_INPUT=f'{work}/input.scr'))
    open(f'{work}/piped.png', 'wb').write(piped.stdout)
    check(piped.returncode == 0 and pixels(f'{work}/piped.png') == ((256, 192), b''.join(decode(bytes(windows_first)))),
          f'convert - to standard output, both in binary: {piped.stderr!r}')

    status, out, err = run('thumbnail', '-s', '64', windows(f'{work}/in/Папка/Картинка.scr'), 'thumb.png', cwd=work)
    check(status == 0 and pixels(f'{work}/thumb.png')[0] == (64, 48), f'a thumbnail ({status}, {err!r})')

    archive_checks(work)
    interruption_checks(work)
    shutil.rmtree(work)
    finish()


main()
