#!/usr/bin/python3
"""The command line as a script would use it: the PNG and BMP files it
writes read back by Pillow and compared with the pictures decoded here; a
damaged file among good ones told in one line while the others are written
(status 1); outputs kept unless --force; every screen of a tape numbered;
usage errors (status 2); a progress bar on a terminal and none otherwise.

    mirel_cli_test.py MIREL
"""
import configparser
import json
import os
import random
import shlex
import shutil
import subprocess
import sys
import tempfile

from PIL import Image

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..'))
from zx_pictures import PALETTE, decode, scl, screen, sxg, tap_code  # noqa: E402
from checks import check, finish  # noqa: E402

MIREL = os.path.abspath(sys.argv[1])
DIST = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', 'dist')


def run(*args, cwd):
    return subprocess.run([MIREL, *args], cwd=cwd, capture_output=True, text=True, timeout=120)


def shows(path, data, palette=PALETTE):
    with Image.open(path) as image:
        image.load()
        return image.size == (256, 192) and image.convert('RGB').tobytes() == b''.join(decode(data, palette=palette))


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
    check([l for l in r.stderr.splitlines() if 'damaged.z80' in l] == ['in/damaged.z80: not a picture Mirel reads'],
          f'one clear line for it on stderr: {r.stderr!r}')
    check(shows(f'{work}/out/a.png', first) and shows(f'{work}/out/deeper/b.png', second),
          'the others written, folders kept, PNG pixels as decoded here')
    check(shows(f'{work}/out/tape.png', second), "a tape's first screen by default")
    check('\r' not in r.stderr and '#' not in r.stderr, 'no progress bar when stderr is no terminal')
    check(r.stderr.strip().endswith('4 files: 3 pictures written, 1 refused'), f'a summary at the end: {r.stderr!r}')
    check('in/a.scr -> out/a.png' in r.stdout.splitlines(), f'plain lines on stdout: {r.stdout!r}')

    open(f'{work}/out/a.png', 'wb').write(b'mine')
    r = run('convert', 'in/a.scr', '-o', 'out', cwd=work)
    check(r.returncode == 1 and open(f'{work}/out/a.png', 'rb').read() == b'mine', 'an output that exists is kept')
    r = run('convert', 'in/a.scr', '-o', 'out', '--force', cwd=work)
    check(r.returncode == 0 and shows(f'{work}/out/a.png', first), '--force replaces it')

    r = run('convert', 'in/tape.tap', '--screen', 'all', '-o', 'screens', cwd=work)
    check(r.returncode == 0 and shows(f'{work}/screens/tape-1.png', second) and shows(f'{work}/screens/tape-2.png', third),
          'every screen of a tape, numbered')
    r = run('convert', 'in/tape.tap', '--screen', '2', '-o', 'second.bmp', cwd=work)
    check(r.returncode == 0 and open(f'{work}/second.bmp', 'rb').read(2) == b'BM' and shows(f'{work}/second.bmp', third),
          'one screen to one file, BMP by its name')
    r = run('convert', 'in/tape.tap', '--screen', '3', '-o', 'none', cwd=work)
    check(r.returncode == 1 and 'no screen 3 (it holds 2)' in r.stderr, f'a screen that is not there: {r.stderr!r}')
    # Screens of two sizes, the second larger: each written at its own.
    open(f'{work}/disk.scl', 'wb').write(scl([('shot', 'C', first), ('wide', 'C', sxg(320, 200))]))
    r = run('convert', 'disk.scl', '--screen', 'all', '-o', 'disk', cwd=work)
    sizes = [Image.open(f'{work}/disk/disk-{i}.png').size for i in (1, 2)] if r.returncode == 0 else r.stderr
    check(sizes == [(256, 192), (320, 200)] and shows(f'{work}/disk/disk-1.png', first),
          f"a disk's pictures each at its size: {sizes}")
    r = run('convert', 'in/a.scr', '--bmp', cwd=work)
    check(r.returncode == 0 and shows(f'{work}/in/a.bmp', first), 'beside the input without -o')

    # On a terminal (script gives the program one) a bar shows how far the run is.
    bar = subprocess.run(['script', '-qec', f'{MIREL} convert in/a.scr -o bar', '/dev/null'], cwd=work,
                         capture_output=True, timeout=120).stdout
    check(b'\r[' in bar and b'] 1/1' in bar, f'a progress bar on a terminal: {bar!r}')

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
    types = {}
    for name in ('in/a.scr', 'in/tape.tap', 'disk.scl', 'noname'):
        out = subprocess.run(['gio', 'info', '-a', 'standard::content-type', name], cwd=work, capture_output=True,
                             text=True, env=dict(os.environ, XDG_DATA_HOME=f'{work}/data'), timeout=60).stdout
        types[name] = out.split('standard::content-type: ')[-1].strip()
    check(types == {'in/a.scr': 'image/x-zx-spectrum-screen', 'in/tape.tap': 'application/x-zx-spectrum-tape',
                    'disk.scl': 'application/x-zx-spectrum-disk', 'noname': 'application/x-zx-spectrum-disk'},
          f'the MIME types by name and by signature: {types}')
    section_types = set(filter(None, section['MimeType'].split(';')))
    defined = set(open(os.path.join(DIST, 'mirel-mime.xml')).read().split('mime-type type="')[i].split('"')[0]
                  for i in range(1, 7))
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
    r = run('convert', 'blue.scr', '--smooth', '--force', '-o', 'soft-edge.png', cwd=work)
    check(r.returncode == 0 and shows(f'{work}/soft-edge.png', blue), '--smooth of one colour to its edges: unchanged')
    r = run('convert', 'blue.scr', '--smooth', '--border-colour', '2', '--force', '-o', 'soft-edge.png', cwd=work)
    with Image.open(f'{work}/soft-edge.png') as smooth:
        rgb = smooth.convert('RGB')
        check(r.returncode == 0 and rgb.getpixel((100, 0)) == (38, 0, 154) and rgb.getpixel((0, 0)) == (77, 0, 115)
              and rgb.getpixel((100, 100)) == (0, 0, 192), f'--smooth with a red border: edges take it {rgb.getpixel((0, 0))}')

    r = run('convert', 'in', '-o', 'dry', '--screen', 'all', '--dry-run', cwd=work)
    check(r.returncode == 1 and 'in/tape.tap -> dry/tape-2.png' in r.stdout.splitlines() and not os.path.exists(f'{work}/dry')
          and r.stderr.strip().endswith('5 files: 4 pictures to write (a dry run), 2 refused'),
          f'--dry-run lists what it would write, writes nothing: {r.stdout!r} {r.stderr!r}')

    # info's machine-readable form, a name with a quote in it.
    shutil.copy(f'{work}/in/a.scr', f'{work}/q"uote.scr')
    r = run('info', '--json', 'q"uote.scr', 'in/tape.tap', cwd=work)
    check(r.returncode == 0 and [json.loads(l) for l in r.stdout.splitlines()] ==
          [{'file': 'q"uote.scr', 'layout': 'standard screen', 'container': None, 'width': 256, 'height': 192, 'screens': 1},
           {'file': 'in/tape.tap', 'layout': 'standard screen', 'container': 'TAP tape', 'width': 256, 'height': 192,
            'screens': 2}], f'info --json: {r.stdout!r}')
    r = run('convert', 'missing.scr', cwd=work)
    check(r.returncode == 1 and 'missing.scr: No such file or directory' in r.stderr, f'a missing file says so: {r.stderr!r}')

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
                  ['convert', 'x', '--multicolour', 'red'], ['convert', 'x', '--json'],
                  ['convert', 'x', '--palette', 'soft'], ['convert', 'x', '--border', '65'], ['convert', 'x', '--border', ''],
                  ['convert', 'x', '--bmp', '--border', '1'], ['convert', 'x', '--border-colour', '8'],
                  ['convert', 'x', '--border-colour', '12345'], ['convert', 'x', '--png-level', '10'],
                  ['convert', 'x', '--png-level', '-1'], ['info', 'x', '--png-level', '1']):
        r = run(*words, cwd=work)
        check(r.returncode == 2 and r.stderr.startswith('mirel: ') and 'Usage:' in r.stderr, f'usage error: {words}')
    r = run('--help', cwd=work)
    check(r.returncode == 0 and r.stdout.startswith('Usage: mirel convert'), '--help')

    finish()


if __name__ == '__main__':
    main()
