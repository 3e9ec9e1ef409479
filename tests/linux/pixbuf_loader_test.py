#!/usr/bin/python3
"""The gdk-pixbuf loader with clients no one here wrote, each pointed at a
private loader cache and MIME data (nothing installed): Debian's
gdk-pixbuf-thumbnailer and a Python GdkPixbuf load, whole and in parts;
their pixels are the pictures decoded here, and a smaller thumbnail is
`mirel thumbnail`'s; a file it cannot read is the library's error, never a
crash. Then a file of every layout and container
the loader can tell without a name (it is given none): its pixels, from
both clients, are those the command line writes for the same bytes.

    pixbuf_loader_test.py LOADER MIREL
"""
import glob
import importlib.util
import os
import random
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..'))
from zx_pictures import decode, scl, screen, sxg, tap_code  # noqa: E402
from checks import check, finish  # noqa: E402
from other_pictures import others_of, png_of  # noqa: E402

found = importlib.util.spec_from_file_location(
    'make_samples', os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', 'tools', 'samples', 'make_samples.py'))
samples = importlib.util.module_from_spec(found)
found.loader.exec_module(samples)

LOADER, MIREL = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
DIST = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', 'dist')
QUERY = '/usr/lib/x86_64-linux-gnu/gdk-pixbuf-2.0/gdk-pixbuf-query-loaders'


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


# Each file as the library sniffs its type: opened by its path, and in parts with no name nor type.
SNIFFED = r'''
import sys
import gi
gi.require_version('GdkPixbuf', '2.0')
from gi.repository import GdkPixbuf, GLib

for path in sys.argv[1:]:
    shown = []
    try:
        whole = GdkPixbuf.Pixbuf.new_from_file(path)
        shown.append('%dx%d' % (whole.get_width(), whole.get_height()))
        loader = GdkPixbuf.PixbufLoader()
        loader.write(open(path, 'rb').read())
        loader.close()
        parts = loader.get_pixbuf()
        shown.append('%dx%d' % (parts.get_width(), parts.get_height()))
    except GLib.Error as e:
        shown.append('error ' + e.message)
    print(path, ' '.join(shown))
'''


def others_check(work, env):
    """A PNG, JPEG, GIF or BMP of a screen's or a snapshot's size, named as
    a screen or not named at all: the library sniffs its type and hands it
    to that format's loader, not to this one (the system's loaders beside it)."""
    system = sorted(glob.glob(os.path.join(os.path.dirname(QUERY), '2.10.0', 'loaders', '*.so')))
    cache = subprocess.run([QUERY, *system, LOADER], check=True, capture_output=True, text=True, timeout=60).stdout
    open(f'{work}/all-loaders.cache', 'w').write(cache)
    env = dict(env, GDK_PIXBUF_MODULE_FILE=f'{work}/all-loaders.cache')
    names = []
    for size in (6912, 49179):
        for kind, body in dict(others_of(size), png=png_of(size)).items():
            for name in (f'{kind}-{size}', f'{kind}-{size}.scr'):
                open(f'{work}/{name}', 'wb').write(body)
                names.append(name)
    out = subprocess.run(['/usr/bin/python3', '-c', SNIFFED, *names], cwd=work, env=env, capture_output=True, text=True,
                         timeout=120)
    shown = dict(line.split(' ', 1) for line in out.stdout.splitlines())
    for name in names:
        want = '3x2 3x2' if name.startswith('png') else '7x5 7x5'
        check(shown.get(name) == want, f'{name}: its own format\'s picture, whole and in parts ({shown.get(name)})')


def noise(size, seed):
    rng = random.Random(seed)
    return bytearray(rng.randrange(256) for _ in range(size))


def nine_bit_palette(data, at, count):
    """A 9-bit Next palette's second bytes hold only the priority and the lowest blue bit."""
    for i in range(at + 1, at + 2 * count, 2):
        data[i] &= 0x81
    return data


def plus3_disk(kind, data):
    """A +3 disk (DSK or extended DSK, as libdsk writes them) holding one file."""
    with tempfile.TemporaryDirectory() as folder:
        subprocess.run(['dskform', '-type', kind, '-format', 'pcw180', f'{folder}/disk'], check=True,
                       capture_output=True, timeout=60)
        open(f'{folder}/shot', 'wb').write(data)
        subprocess.run(['cpmcp', '-f', 'pcw', '-T', kind, f'{folder}/disk', f'{folder}/shot', '0:SHOT.SCR'], check=True,
                       capture_output=True, timeout=60)
        return open(f'{folder}/disk', 'rb').read()


def border_screen():
    """A BSP screen with a border of its own colour every line (384 x 304)."""
    bsp = b'bsp\x40\x00\x00'.ljust(70, b' ') + screen(5, False)
    return bsp + b''.join(bytes([y % 8]) * (2 if 64 <= y < 256 else 1) for y in range(304))


def every_layout():
    """A file of every layout and container told by its size or signature,
    by a name without extension (the command line then takes the layout the
    loader takes, which is told no name)."""
    files = {f'size-{size}': noise(size, size) for size in (
        6144, 6912, 6976, 7680, 9216, 11136, 11904, 12288, 12289, 12352, 13824, 18432, 24578, 49152, 49179, 49408,
        81920, 81936, 82176, 131103)}
    files['size-6913'] = samples.standard_screen(4) + bytes([3])
    # GLib is certain such bytes are MATLAB source when it is shown them alone.
    files['percent-6912'] = b'%' + screen(8, False)[1:]
    files['nxi-49664'] = nine_bit_palette(noise(49664, 1), 0, 256)
    files['next320-82432'] = nine_bit_palette(noise(82432, 2), 81920, 256)
    files['next640-81952'] = nine_bit_palette(noise(81952, 3), 81920, 16)
    for mode, size in ((1, 19456), (2, 18688), (4, 15616), (8, 14080)):
        files[f'multiartist-{mode}'] = b'MGH\x01' + bytes([mode]) + noise(size - 5, mode)
    chr_cells = noise(7 + 5 * 3 * 9, 4)
    chr_cells[0:7] = b'chr$' + bytes([5, 3, 9])
    files['chr'] = chr_cells
    files['bsp'] = border_screen()
    files['sxg'] = sxg(100, 60)
    # A screen, ink mask 15 and its 32 two-byte colours (the second byte only the low blue bit).
    files['ulanext-6977'] = screen(9, False) + bytes([15]) + bytes(b & 0x81 if i % 2 else b
                                                              for i, b in enumerate(noise(64, 5)))
    # A NEX program: its header (signature, version, no banks, Layer 2 and
    # ULA screens, border 2), its palette and the two screens.
    nex = bytearray(512)
    nex[0:8], nex[10], nex[11] = b'NextV1.2', 0x03, 2
    files['nex'] = bytes(nex) + nine_bit_palette(noise(512, 6), 0, 256) + noise(49152, 7) + screen(10, False)
    header = bytearray(b'screen  C' + bytes(8))
    header[11:13] = (6912).to_bytes(2, 'little')
    header[14] = 27
    header[15:17] = ((sum(header[:15]) * 257 + 105) & 0xFFFF).to_bytes(2, 'little')
    files['hobeta'] = bytes(header) + screen(7, False)  # 27 whole sectors
    files['scl'] = scl([('shot', 'C', screen(6, False))])
    files.update({'z80': samples.z80_snapshot(3), 'szx': samples.szx_snapshot(), 'tzx': samples.tzx_tape(),
                  'tap': samples.tap_tape(), 'plus3dos': samples.plus3dos_file(),
                  'dsk': plus3_disk('dsk', samples.plus3dos_file()), 'edsk': plus3_disk('edsk', samples.plus3dos_file())})
    # Named as the layouts of a shared size that have types of their own (the loader, told no name, takes the usual one).
    files.update({'hicolour': noise(12288, 8), 'hires': noise(12288, 9), 'lores': noise(12288, 10),
                  'layer2': noise(49152, 11)})
    return files


# The library chooses a loader by the name's type (or a signature): each file
# is also given under a name of a type the loader is registered for.
TYPE_NAMES = {'chr': '.ch$', 'bsp': '.bsp', 'sxg': '.sxg', 'scl': '.scl', 'z80': '.z80', 'szx': '.szx', 'tzx': '.tzx',
              'tap': '.tap', 'dsk': '.dsk', 'edsk': '.dsk', 'nex': '.nex', 'hicolour': '.shc', 'hires': '.shr',
              'lores': '.slr', 'layer2': '.sl2'}


def every_layout_check(work, env):
    os.makedirs(f'{work}/layouts')
    os.makedirs(f'{work}/named')
    names = []
    for name, data in every_layout().items():
        open(f'{work}/layouts/{name}', 'wb').write(data)
        names.append(name + TYPE_NAMES.get(name, '.scr'))
        open(f'{work}/named/{names[-1]}', 'wb').write(data)
    made = subprocess.run([MIREL, 'convert', 'layouts', '-o', 'expected'], cwd=work, capture_output=True, text=True,
                          timeout=300)
    check(made.returncode == 0, f'the command line reads every one: {made.stderr!r}')
    out = subprocess.run(['/usr/bin/python3', '-c', CLIENT, *names], cwd=f'{work}/named', env=env,
                         capture_output=True, timeout=300)
    lines = {l.split(b' ')[0].decode(): l.split(b' ', 1)[1] for l in out.stdout.splitlines()}
    from PIL import Image
    for name in names:
        with Image.open(f'{work}/expected/layouts/{os.path.splitext(name)[0]}.png') as image:
            want = image.convert('RGB').tobytes().hex().encode()
            size = b'%d %d ' % image.size
        # At the picture's own size the thumbnailer leaves it unscaled.
        thumbnailed = subprocess.run(['gdk-pixbuf-thumbnailer', '-s', str(max(image.size)), name, f'../{name}.thumb.png'],
                                     cwd=f'{work}/named', env=env, capture_output=True, timeout=60)
        thumb = b''
        if thumbnailed.returncode == 0:
            with Image.open(f'{work}/{name}.thumb.png') as image:
                thumb = image.convert('RGB').tobytes().hex().encode()
        check(lines.get(name) == size + want + b" " + want and thumb == want,
              f'{name} ({size.decode().strip()}): GdkPixbuf whole and in parts, and the thumbnailer, as the command line')


# Smaller thumbnails: flashing cells (shown in their second phase), and
# sizes that shrink by fractions both ways, so that every pixel mixes parts
# of source pixels and the library's own scaling would differ.
THUMBNAILS = {
    'flashing.scr': screen(11, True),
    'tape.tap': tap_code('one', screen(12, True)),
    'wide.sxg': sxg(301, 170),
    'border.bsp': border_screen(),
}


def thumbnails_check(work, env):
    """gdk-pixbuf-thumbnailer's thumbnail pixel for pixel as `mirel thumbnail`'s."""
    from PIL import Image
    os.makedirs(f'{work}/thumbnails')
    for name, data in THUMBNAILS.items():
        open(f'{work}/thumbnails/{name}', 'wb').write(data)
        for size in (96, 128):
            made = subprocess.run([MIREL, 'thumbnail', '-s', str(size), name, f'{name}-{size}.cli.png'],
                                  cwd=f'{work}/thumbnails', capture_output=True, timeout=60)
            done = subprocess.run(['gdk-pixbuf-thumbnailer', '-s', str(size), name, f'{name}-{size}.png'],
                                  cwd=f'{work}/thumbnails', env=env, capture_output=True, timeout=60)
            check(made.returncode == 0 and done.returncode == 0, f'{name} at {size}: both made {done.stderr!r}')
            if made.returncode != 0 or done.returncode != 0:
                continue
            with Image.open(f'{work}/thumbnails/{name}-{size}.cli.png') as a, \
                    Image.open(f'{work}/thumbnails/{name}-{size}.png') as b:
                want, got = a.convert('RGB'), b.convert('RGB')
            differ = sum(x != y for x, y in zip(got.getdata(), want.getdata())) if got.size == want.size else -1
            check(differ == 0, f'{name} at {size}: the thumbnailer\'s {got.size} as the command line\'s {want.size} '
                               f'({differ} pixels differ)')


def main():
    work = tempfile.mkdtemp(prefix='mirel-pixbuf-')
    os.makedirs(f'{work}/data/mime/packages')
    shutil.copy(os.path.join(DIST, 'mirel-mime.xml'), f'{work}/data/mime/packages/')
    subprocess.run(['update-mime-database', f'{work}/data/mime'], check=True, capture_output=True, timeout=60)
    cache = subprocess.run([QUERY, LOADER], check=True, capture_output=True, text=True, timeout=60).stdout
    open(f'{work}/loaders.cache', 'w').write(cache)
    env = dict(os.environ, XDG_DATA_HOME=f'{work}/data', GDK_PIXBUF_MODULE_FILE=f'{work}/loaders.cache')
    check(f'"{LOADER}"' in cache and '"mirel"' in cache, 'gdk-pixbuf-query-loaders registers the loader')
    # A +3 disk is its type by its name alone and by either signature alone.
    disks = {'dsk': plus3_disk('dsk', samples.plus3dos_file()), 'edsk': plus3_disk('edsk', samples.plus3dos_file())}
    for kind, data in disks.items():
        open(f'{work}/{kind}', 'wb').write(data)
    types = subprocess.run(['/usr/bin/python3', '-c', 'import sys\nfrom gi.repository import Gio\n'
                            'print(Gio.content_type_guess("shot.dsk", None)[0])\n'
                            'for p in sys.argv[1:]: print(Gio.content_type_guess(None, open(p, "rb").read())[0])',
                            f'{work}/dsk', f'{work}/edsk'], env=env, capture_output=True, text=True, timeout=60).stdout
    check(types.split() == ['application/x-zx-spectrum-disk'] * 3, f'a .dsk name, and DSK and EXTENDED bytes: {types!r}')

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
    thumbnails_check(work, env)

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

    every_layout_check(work, env)
    others_check(work, env)

    finish()
    shutil.rmtree(work, ignore_errors=True)


if __name__ == '__main__':
    main()
