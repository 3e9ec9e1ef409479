#!/usr/bin/python3
"""Gwenview, KDE's image viewer (no one here wrote it), opens ZX files
through the Qt plug-in (a private plug-in path and MIME data, nothing
installed) under an Xvfb of its own: a screen is shown pixel for pixel,
a flashing screen shows both its phases in turn, and in a folder of a
screen, a tape and a disk its arrow key goes from one to the next.

    gwenview_test.py PLUGIN

MIREL_GWENVIEW_DISPLAY names the display to start (else Xvfb takes a free one).
"""
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

from PIL import Image

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..'))
from zx_pictures import decode, scl, screen, tap_code  # noqa: E402
from checks import check, finish  # noqa: E402

PLUGIN = os.path.abspath(sys.argv[1])
DIST = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', 'dist')


def start_display():
    asked = os.environ.get('MIREL_GWENVIEW_DISPLAY')
    if asked:
        xvfb = subprocess.Popen(['Xvfb', asked, '-screen', '0', '1024x768x24', '-nolisten', 'tcp'],
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        time.sleep(1)
        return xvfb, asked
    read, write = os.pipe()
    xvfb = subprocess.Popen(['Xvfb', '-displayfd', str(write), '-screen', '0', '1024x768x24', '-nolisten', 'tcp'],
                            pass_fds=(write,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write)
    with os.fdopen(read) as numbers:
        return xvfb, ':' + numbers.readline().strip()


def where(shot, rows):
    """The top-left corner of the picture in the screenshot, or None."""
    width = shot.width
    data = shot.tobytes()
    lines = [data[y * width * 3:(y + 1) * width * 3] for y in range(shot.height)]
    for y in range(shot.height - len(rows) + 1):
        at = lines[y].find(rows[0])
        while at >= 0:
            if at % 3 == 0 and all(lines[y + i][at:at + len(r)] == r for i, r in enumerate(rows)):
                return at // 3, y
            at = lines[y].find(rows[0], at + 1)
    return None


def watch(work, env, path, wanted, seconds, arrows=False):
    """Gwenview opened on `path`: which of the `wanted` pictures (name: rows)
    its window showed within `seconds`, each where it was first found; with
    `arrows`, each found in the order given, the Right key pressed after each."""
    viewer = subprocess.Popen(['dbus-run-session', '--', 'gwenview', path], env=env, stdout=subprocess.DEVNULL,
                              stderr=open(f'{work}/gwenview.log', 'a'), start_new_session=True)
    found, pressed = {}, 0
    try:
        deadline = time.monotonic() + seconds
        while len(found) < len(wanted) and viewer.poll() is None and time.monotonic() < deadline:
            time.sleep(0.2)
            subprocess.run(['import', '-window', 'root', f'{work}/shot.png'], env=env, check=True, timeout=30)
            with Image.open(f'{work}/shot.png') as shot:
                shot = shot.convert('RGB')
                for name, rows in wanted.items():
                    if name not in found and (not arrows or name == list(wanted)[len(found)]):
                        spot = where(shot, rows)
                        if spot is not None:
                            found[name] = spot
            if arrows and len(found) > pressed and len(found) < len(wanted):
                pressed = len(found)
                time.sleep(0.5)  # the folder listed before the key
                windows = subprocess.run(['xdotool', 'search', '--onlyvisible', '--class', 'gwenview'], env=env,
                                         capture_output=True, text=True, timeout=30).stdout.split()
                if windows:
                    subprocess.run(['xdotool', 'key', '--window', windows[-1], 'Right'], env=env, capture_output=True,
                                   timeout=30)
    finally:
        os.killpg(viewer.pid, signal.SIGTERM)
        viewer.wait(timeout=30)
    return found


def main():
    work = tempfile.mkdtemp(prefix='mirel-gwenview-')
    os.makedirs(f'{work}/data/mime/packages')
    shutil.copy(os.path.join(DIST, 'mirel-mime.xml'), f'{work}/data/mime/packages/')
    subprocess.run(['update-mime-database', f'{work}/data/mime'], check=True, capture_output=True, timeout=60)
    os.makedirs(f'{work}/plugins/imageformats')
    shutil.copy(PLUGIN, f'{work}/plugins/imageformats/')
    os.makedirs(f'{work}/runtime', mode=0o700)
    steady, flashing = screen(51, False), screen(52, True)
    open(f'{work}/picture.scr', 'wb').write(steady)
    open(f'{work}/flashing.scr', 'wb').write(flashing)

    xvfb, display = start_display()
    env = dict(os.environ, DISPLAY=display, HOME=work, XDG_DATA_HOME=f'{work}/data', XDG_CONFIG_HOME=f'{work}/config',
               XDG_RUNTIME_DIR=f'{work}/runtime', QT_PLUGIN_PATH=f'{work}/plugins', NO_AT_BRIDGE='1')
    env.pop('DBUS_SESSION_BUS_ADDRESS', None)
    try:
        found = watch(work, env, f'{work}/picture.scr', {'screen': decode(steady)}, 60)
        check('screen' in found, f'Gwenview shows the screen pixel for pixel (at {found.get("screen")})')
        phases = {'first phase': decode(flashing), 'second phase': decode(flashing, True)}
        found = watch(work, env, f'{work}/flashing.scr', phases, 60)
        check(len(found) == 2 and len(set(found.values())) == 1,
              f'and a flashing screen in both its phases, in one place: {found}')
        folder = f'{work}/folder'
        os.makedirs(folder)
        kinds = {'a.scr': screen(53, False), 'b.tap': tap_code('b', screen(54, False)),
                 'c.scl': scl([('c', 'C', screen(55, False))])}
        for name, data in kinds.items():
            open(f'{folder}/{name}', 'wb').write(data)
        pictures = {name: decode(screen(seed, False)) for name, seed in (('a.scr', 53), ('b.tap', 54), ('c.scl', 55))}
        found = watch(work, env, f'{folder}/a.scr', pictures, 60, arrows=True)
        check(list(found) == list(pictures), f'in a folder, the arrow key shows the tape\'s and the disk\'s screens in turn: {found}')
    finally:
        xvfb.terminate()
        xvfb.wait(timeout=30)
    finish(f' (the last screenshot: {work}/shot.png; the viewer\'s log: {work}/gwenview.log)')
    shutil.rmtree(work, ignore_errors=True)


if __name__ == '__main__':
    main()
