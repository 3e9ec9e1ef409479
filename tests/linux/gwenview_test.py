#!/usr/bin/python3
"""Gwenview, KDE's image viewer (no one here wrote it), opens ZX files
through the Qt plug-in (a private plug-in path and MIME data, nothing
installed) under an Xvfb of its own: a screen is shown pixel for pixel,
a flashing screen shows both its phases in turn, in a folder of a
screen, a tape and a disk its arrow key goes from one to the next, and in
a folder of a file of every kind it goes through every file of a ZX type,
each shown pixel for pixel as `mirel convert` writes it (Gwenview names
the reader the type's first extension, not the file's).

    gwenview_test.py PLUGIN KIND_FILES MIREL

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
from x_display import start_display, where  # noqa: E402

PLUGIN, KIND_FILES, MIREL = (os.path.abspath(a) for a in sys.argv[1:4])
DIST = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', 'dist')


def window_of(env):
    """Gwenview's main window once it shows, or None."""
    windows = subprocess.run(['xdotool', 'search', '--onlyvisible', '--class', 'gwenview'], env=env,
                             capture_output=True, text=True, timeout=30).stdout.split()
    return windows[-1] if windows else None


def watch(work, env, path, wanted, seconds, arrows=False):
    """Gwenview opened on `path`: which of the `wanted` pictures (name: rows)
    its window showed within `seconds`, each where it was first found; with
    `arrows`, each found in the order given while the title names its file,
    the Right key pressed after each. The window is made large enough to
    show every picture at its own size."""
    viewer = subprocess.Popen(['dbus-run-session', '--', 'gwenview', path], env=env, stdout=subprocess.DEVNULL,
                              stderr=open(f'{work}/gwenview.log', 'a'), start_new_session=True)
    found, pressed, window = {}, 0, None
    try:
        deadline = time.monotonic() + seconds
        while len(found) < len(wanted) and viewer.poll() is None and time.monotonic() < deadline:
            time.sleep(0.2)
            if window is None:
                window = window_of(env)
                if window:
                    subprocess.run(['xdotool', 'windowsize', window, '1500', '1150'], env=env, capture_output=True,
                                   timeout=30)
                continue
            # Two files may hold the same picture: the title tells which is in view.
            title = subprocess.run(['xdotool', 'getwindowname', window], env=env, capture_output=True, text=True,
                                   timeout=30).stdout if arrows else ''
            subprocess.run(['import', '-window', 'root', f'{work}/shot.png'], env=env, check=True, timeout=30)
            with Image.open(f'{work}/shot.png') as shot:
                shot = shot.convert('RGB')
                for name, rows in wanted.items():
                    if name not in found and (not arrows or (name == list(wanted)[len(found)] and name in title)):
                        spot = where(shot, rows)
                        if spot is not None:
                            found[name] = spot
            if arrows and len(found) > pressed and len(found) < len(wanted):
                pressed = len(found)
                time.sleep(0.5)  # the folder listed before the key
                subprocess.run(['xdotool', 'key', '--window', window, 'Right'], env=env, capture_output=True, timeout=30)
    finally:
        os.killpg(viewer.pid, signal.SIGTERM)
        viewer.wait(timeout=30)
    return found


def every_kind(work):
    """A folder of a file of every kind, and the pictures Gwenview should
    show, in its order: `mirel convert`'s rows of each file it lists (those
    of a ZX type by name or signature)."""
    folder = f'{work}/kinds'
    os.makedirs(folder)
    subprocess.run([KIND_FILES, folder, 'containers'], check=True, timeout=60)
    subprocess.run([MIREL, 'convert', 'kinds', '-o', 'expected', '--force'], cwd=work, capture_output=True, timeout=300)
    # Another program's extension, a 3D model's, and none that a signature names.
    unlisted = ('k02-giga.img', 'k07-SCREEN', 'k33-blocks.stl')
    pictures = {}
    for name in sorted(os.listdir(folder)):
        if name in unlisted:
            continue
        with Image.open(f'{work}/expected/kinds/{name}.png') as picture:
            picture = picture.convert('RGB')
            data = picture.tobytes()
            row = picture.width * 3
            pictures[name] = [data[y * row:(y + 1) * row] for y in range(picture.height)]
    return folder, pictures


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

    xvfb, display = start_display('1600x1200', os.environ.get('MIREL_GWENVIEW_DISPLAY'))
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
        folder, pictures = every_kind(work)
        found = watch(work, env, f'{folder}/{list(pictures)[0]}', pictures, 240, arrows=True)
        missed = [name for name in pictures if name not in found]
        check(not missed, f'in a folder of every kind, each file of a ZX type in turn, pixel for pixel: '
                          f'{len(found)} of {len(pictures)}, not {missed[:1]}')
    finally:
        xvfb.terminate()
        xvfb.wait(timeout=30)
    finish(f' (the last screenshot: {work}/shot.png; the viewer\'s log: {work}/gwenview.log)')
    shutil.rmtree(work, ignore_errors=True)


if __name__ == '__main__':
    main()
