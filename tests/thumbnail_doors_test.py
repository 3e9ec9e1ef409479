#!/usr/bin/python3
"""The same thumbnail from every door: the Windows module's, asked for by the
test host the file manager's way (the first 8192 bytes, on a worker thread,
96 pixels a side), pixel for pixel as `mirel thumbnail` of the Linux build
writes it for the same file.

    thumbnail_doors_test.py WINE_RUN MIREL_HOST_EXE LINUX_MIREL
"""
import os
import subprocess
import sys
import tempfile

from PIL import Image

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from zx_pictures import screen, sxg, tap_code  # noqa: E402
from checks import check, finish  # noqa: E402

WINE_RUN, HOST, MIREL = (os.path.abspath(a) for a in sys.argv[1:4])
SIZE = 96
CELL = SIZE + 8  # the host draws each thumbnail centred in a cell of this size

# Sizes that shrink by fractions both ways, so that every output pixel
# mixes parts of source pixels; flashing cells, shown in their second phase.
FILES = {
    'flashing.scr': screen(11, True),
    'tape.tap': tap_code('one', screen(12, False)),
    'wide.sxg': sxg(301, 170),
}


def windows(path):
    return 'Z:' + path.replace('/', '\\')


def rgb(path):
    with Image.open(path) as image:
        return image.convert('RGB')


def module_thumbnail(folder, name):
    """The host's strip of the folder's one file, cut to the thumbnail."""
    def run():
        return subprocess.run([WINE_RUN, '64', HOST, '--screenshot', windows(f'{folder}/lister.bmp'),
                               '--thumbnails', windows(f'{folder}/strip.bmp'), windows(f'{folder}/in/{name}')],
                              capture_output=True, timeout=600)
    r = run()
    # Once in a full run under load the host ended before it asked the module
    # for anything and said nothing (Wine's start, not the module): it is
    # started once more then, and said so. A host that asked and got no
    # thumbnail is never given a second chance.
    if r.returncode != 0 and b'thumbnails:' not in r.stdout:
        print(f'note {name}: the host ended early (status {r.returncode}, said {(r.stdout + r.stderr)[-300:]!r}); '
              'started again')
        r = run()
    if r.returncode != 0:
        return None, f'status {r.returncode}: ' + (r.stdout + r.stderr).decode('utf-8', 'replace')
    return rgb(f'{folder}/strip.bmp'), ''


def main():
    work = tempfile.mkdtemp(prefix='mirel-thumbnail-doors-')
    for name, data in FILES.items():
        folder = f'{work}/{name}'
        os.makedirs(f'{folder}/in')
        with open(f'{folder}/in/{name}', 'wb') as f:
            f.write(data)
        made = subprocess.run([MIREL, 'thumbnail', '-s', str(SIZE), f'{folder}/in/{name}', f'{folder}/cli.png'],
                              capture_output=True, timeout=60)
        check(made.returncode == 0, f'{name}: mirel thumbnail {made.stderr!r}')
        strip, error = module_thumbnail(folder, name)
        check(strip is not None and strip.size == (CELL, CELL), f'{name}: the host made a strip of one {error!r}')
        if made.returncode != 0 or strip is None or strip.size != (CELL, CELL):
            continue
        want = rgb(f'{folder}/cli.png')
        width, height = want.size
        left, top = (CELL - width) // 2, (CELL - height) // 2
        got = strip.crop((left, top, left + width, top + height))
        # A thumbnail of another size would sit elsewhere in the cell, and
        # the host's grey would show in the cut.
        differ = sum(a != b for a, b in zip(got.getdata(), want.getdata()))
        check(differ == 0, f'{name}: the module\'s {width} x {height} thumbnail as the command line\'s '
                           f'({differ} pixels differ)')
    finish()


if __name__ == '__main__':
    main()
