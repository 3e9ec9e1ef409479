#!/usr/bin/python3
"""Eye of GNOME, a GTK image viewer no one here wrote, opens a ZX screen
through the loader (a private loaders cache and MIME data, nothing
installed) under an Xvfb of its own: its window shows the picture, every
pixel as decoded here, at 100%.

    eog_test.py LOADER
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
from zx_pictures import decode, screen  # noqa: E402
from x_display import start_display, where  # noqa: E402

LOADER = os.path.abspath(sys.argv[1])
DIST = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', 'dist')
SYSTEM_LOADERS = '/usr/lib/x86_64-linux-gnu/gdk-pixbuf-2.0/2.10.0/loaders'
QUERY = '/usr/lib/x86_64-linux-gnu/gdk-pixbuf-2.0/gdk-pixbuf-query-loaders'


def main():
    work = tempfile.mkdtemp(prefix='mirel-eog-')
    os.makedirs(f'{work}/data/mime/packages')
    shutil.copy(os.path.join(DIST, 'mirel-mime.xml'), f'{work}/data/mime/packages/')
    subprocess.run(['update-mime-database', f'{work}/data/mime'], check=True, capture_output=True, timeout=60)
    loaders = sorted(os.path.join(SYSTEM_LOADERS, f) for f in os.listdir(SYSTEM_LOADERS) if f.endswith('.so'))
    cache = subprocess.run([QUERY, *loaders, LOADER], check=True, capture_output=True, text=True, timeout=60).stdout
    open(f'{work}/loaders.cache', 'w').write(cache)
    data = screen(31, False)
    open(f'{work}/picture.scr', 'wb').write(data)
    rows = decode(data)

    xvfb, display = start_display()
    env = dict(os.environ, DISPLAY=display, XDG_DATA_HOME=f'{work}/data', GDK_PIXBUF_MODULE_FILE=f'{work}/loaders.cache',
               GSETTINGS_BACKEND='memory', NO_AT_BRIDGE='1', HOME=work)
    env.pop('DBUS_SESSION_BUS_ADDRESS', None)
    # A session bus of its own: eog is a single-instance application.
    viewer = subprocess.Popen(['dbus-run-session', '--', 'eog', f'{work}/picture.scr'], env=env,
                              stdout=subprocess.DEVNULL, stderr=open(f'{work}/eog.log', 'w'), start_new_session=True)
    found, alive = None, True
    try:
        deadline = time.monotonic() + 60
        while found is None and alive and time.monotonic() < deadline:
            time.sleep(1)
            subprocess.run(['import', '-window', 'root', f'{work}/shot.png'], env=env, check=True, timeout=30)
            with Image.open(f'{work}/shot.png') as shot:
                found = where(shot.convert('RGB'), rows)
            alive = viewer.poll() is None
    finally:
        os.killpg(viewer.pid, signal.SIGTERM)
        viewer.wait(timeout=30)
        xvfb.terminate()
        xvfb.wait(timeout=30)
    ok = found is not None
    print(('ok   ' if ok else 'FAIL ') + f'Eye of GNOME shows the screen pixel for pixel (at {found})', flush=True)
    if not ok:
        print(open(f'{work}/eog.log').read()[-2000:])
        print(f'the last screenshot: {work}/shot.png')
        sys.exit(1)
    shutil.rmtree(work, ignore_errors=True)


if __name__ == '__main__':
    main()
