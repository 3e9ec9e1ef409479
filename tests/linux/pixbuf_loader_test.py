#!/usr/bin/python3
"""The gdk-pixbuf loader with clients no one here wrote, each pointed at a
private loader cache and MIME data (nothing installed): Debian's
gdk-pixbuf-thumbnailer and a Python GdkPixbuf load, whole and in parts;
their pixels are the pictures decoded here; a file it cannot read is the
library's error, never a crash.

    pixbuf_loader_test.py LOADER
"""
import os
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..'))
from zx_pictures import decode, screen, tap_code  # noqa: E402

LOADER = os.path.abspath(sys.argv[1])
DIST = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', 'dist')
QUERY = '/usr/lib/x86_64-linux-gnu/gdk-pixbuf-2.0/gdk-pixbuf-query-loaders'
failures = []


def check(ok, what):
    print(('ok   ' if ok else 'FAIL ') + what, flush=True)
    if not ok:
        failures.append(what)


CLIENT = r'''
import sys
import gi
gi.require_version('GdkPixbuf', '2.0')
from gi.repository import GdkPixbuf, GLib

def rows(p):
    data, stride, n = p.get_pixels(), p.get_rowstride(), p.get_n_channels()
    return b''.join(bytes(b for i, b in enumerate(data[y * stride:y * stride + p.get_width() * n]) if i % n < 3)
                    for y in range(p.get_height()))

for path in sys.argv[1:]:
    try:
        whole = GdkPixbuf.Pixbuf.new_from_file(path)
        # In parts the library sees no name: the client names the type, as a program that knows it does.
        loader = GdkPixbuf.PixbufLoader.new_with_mime_type('image/x-zx-spectrum-screen')
        data = open(path, 'rb').read()
        for at in range(0, len(data), 1000):
            loader.write(data[at:at + 1000])
        loader.close()
        parts = loader.get_pixbuf()
        sys.stdout.buffer.write(b'%s %d %d ' % (path.encode(), whole.get_width(), whole.get_height()))
        sys.stdout.buffer.write(rows(whole).hex().encode() + b' ' + rows(parts).hex().encode() + b'\n')
    except GLib.Error as e:
        sys.stdout.buffer.write(b'%s error %s\n' % (path.encode(), e.message.encode()))
'''


def main():
    work = tempfile.mkdtemp(prefix='mirel-pixbuf-')
    os.makedirs(f'{work}/data/mime/packages')
    shutil.copy(os.path.join(DIST, 'mirel-mime.xml'), f'{work}/data/mime/packages/')
    subprocess.run(['update-mime-database', f'{work}/data/mime'], check=True, capture_output=True, timeout=60)
    cache = subprocess.run([QUERY, LOADER], check=True, capture_output=True, text=True, timeout=60).stdout
    open(f'{work}/loaders.cache', 'w').write(cache)
    env = dict(os.environ, XDG_DATA_HOME=f'{work}/data', GDK_PIXBUF_MODULE_FILE=f'{work}/loaders.cache')
    check(f'"{LOADER}"' in cache and '"mirel"' in cache, 'gdk-pixbuf-query-loaders registers the loader')

    first, second = screen(11, False), screen(12, False)
    open(f'{work}/a.scr', 'wb').write(first)
    open(f'{work}/t.tap', 'wb').write(tap_code('one', second) + tap_code('two', first))
    open(f'{work}/bad.scr', 'wb').write(b'x' * 100)
    open(f'{work}/huge.scr', 'wb').write(b'chr$' + bytes(16 * 1024 * 1024))  # more than any ZX file

    for name, data in (('a.scr', first), ('t.tap', second)):
        done = subprocess.run(['gdk-pixbuf-thumbnailer', '-s', '256', name, f'{name}.png'], cwd=work, env=env,
                              capture_output=True, text=True, timeout=60)
        shown = b''
        if done.returncode == 0:
            from PIL import Image
            with Image.open(f'{work}/{name}.png') as image:
                shown = image.convert('RGB').tobytes()
        check(shown == b''.join(decode(data)), f'gdk-pixbuf-thumbnailer: {name} as decoded here {done.stderr!r}')
    done = subprocess.run(['gdk-pixbuf-thumbnailer', '-s', '128', 'a.scr', 'small.png'], cwd=work, env=env,
                          capture_output=True, timeout=60)
    check(done.returncode == 0 and os.path.getsize(f'{work}/small.png') > 0, 'a smaller thumbnail, scaled by the library')

    out = subprocess.run(['/usr/bin/python3', '-c', CLIENT, 'a.scr', 't.tap', 'bad.scr', 'huge.scr'], cwd=work, env=env,
                         capture_output=True, timeout=120)
    lines = {l.split(b' ')[0].decode(): l.split(b' ', 1)[1] for l in out.stdout.splitlines()}
    for name, data in (('a.scr', first), ('t.tap', second)):
        want = b''.join(decode(data)).hex().encode()
        check(lines.get(name) == b'256 192 ' + want + b' ' + want, f'GdkPixbuf, whole and in parts: {name}')
    check(out.returncode == 0 and lines.get('bad.scr') == b'error Failed to load image \xe2\x80\x9cbad.scr\xe2\x80\x9d: '
          b'Not a ZX Spectrum picture Mirel reads', f'a file it cannot read: the library\'s error {lines.get("bad.scr")!r}')
    check(lines.get('huge.scr', b'').endswith(b'Too large for a ZX Spectrum picture'),
          f'a file larger than any ZX file is refused as it comes: {lines.get("huge.scr", b"")[:80]!r}')

    if failures:
        print(f'{len(failures)} failed')
        sys.exit(1)
    shutil.rmtree(work, ignore_errors=True)


if __name__ == '__main__':
    main()
