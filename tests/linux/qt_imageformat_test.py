#!/usr/bin/python3
"""The Qt image-format plug-in with a client no one here wrote: Python's Qt
bindings reading through QImageReader, the plug-in alone in a private
plug-in path (nothing installed). A file of every kind, read three ways:
by its name, from a buffer with its suffix as the format (as Gwenview
reads), and by content alone from the file (as KDE's image thumbnailer
reads); each gives `mirel convert`'s pixels for the same name, or for the
bytes without a name where the reader is told none. A flashing screen is
two frames, one a phase, at the flash rate; smaller is `mirel thumbnail`'s;
what is no picture, too large, or from a device that claims another size
than it gives, is refused or read whole without a crash; a PNG of a
screen's size stays Qt's PNG; the plug-in lists the file types of
mirel-mime.xml.

    qt_imageformat_test.py PLUGIN KIND_FILES MIREL
"""
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..'))
from zx_pictures import decode, screen, tap_block, tap_code  # noqa: E402
from other_pictures import others_of, png_of  # noqa: E402
from checks import check, finish  # noqa: E402

PLUGIN, KIND_FILES, MIREL = (os.path.abspath(a) for a in sys.argv[1:4])
DIST = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', 'dist')

# Reads the requests on standard input, one answer a line: the picture's
# size and RGB rows in hex, or why none.
CLIENT = r'''
import json, sys
from PyQt5.QtCore import QBuffer, QByteArray, QIODevice, QMimeDatabase, QSize
from PyQt5.QtGui import QGuiApplication, QImage, QImageIOHandler, QImageReader, QMovie


class Lying(QIODevice):
    """A device that says it holds `claims` bytes and gives `data`, in pieces."""
    def __init__(self, data, claims, sequential, endless=False):
        super().__init__()
        self.data, self.claims, self.sequential, self.at = data, claims, sequential, 0
        self.endless, self.given = endless, 0  # the farthest it was read
        self.open(QIODevice.ReadOnly)
    def isSequential(self): return self.sequential
    def size(self): return self.claims
    def readData(self, most):
        piece = self.data[self.at:self.at + min(most, 1000)]
        if self.endless and not piece:
            piece = bytes(min(most, 1 << 16))
        self.at += len(piece)
        self.given = max(self.given, self.at)
        return piece
    def seek(self, at):
        super().seek(at)
        self.at = at
        return True
    def writeData(self, data): return -1


def opaque(image):
    """Whether a 32-bit picture holds 0xffRRGGBB, as Qt's RGB32 must, in its own bytes."""
    bits = image.constBits()
    bits.setsize(image.byteCount())
    return image.format() == QImage.Format_RGB32 and bytes(bits)[3::4] == b'\xff' * (image.width() * image.height())


def rgb(image):
    image = image.convertToFormat(QImage.Format_RGB888)
    bits = image.constBits()
    bits.setsize(image.byteCount())
    data, stride, w = bytes(bits), image.bytesPerLine(), image.width()
    return b''.join(data[y * stride:y * stride + 3 * w] for y in range(image.height())).hex()


def picture(reader):
    image = reader.read()
    return [image.width(), image.height(), rgb(image)] if not image.isNull() else 'error ' + reader.errorString()


keep = []
print(json.dumps({'formats': [bytes(f).decode() for f in QImageReader.supportedImageFormats()],
                  'types': [bytes(t).decode() for t in QImageReader.supportedMimeTypes()]}), flush=True)
for line in sys.stdin:
    ask = json.loads(line)
    way, path = ask['way'], ask.get('path')
    if way == 'name':
        reader = QImageReader(path)
    elif way == 'buffer':
        data = QByteArray(open(path, 'rb').read())
        buffer = QBuffer(data)
        buffer.open(QIODevice.ReadOnly)
        keep.append((data, buffer))
        reader = QImageReader(buffer, ask['format'].encode())
        # A program that asks first, as Gwenview does, still gets the picture after.
        if not reader.canRead():
            print(json.dumps('error cannot read ' + reader.errorString()), flush=True)
            continue
    elif way == 'typed':
        # As Gwenview reads a file: from memory, named by its type's first extension.
        kind = QMimeDatabase().mimeTypeForFile(path)
        data = QByteArray(open(path, 'rb').read())
        buffer = QBuffer(data)
        buffer.open(QIODevice.ReadOnly)
        keep.append((data, buffer))
        reader = QImageReader(buffer, kind.preferredSuffix().encode())
        print(json.dumps([kind.name(), kind.preferredSuffix(), picture(reader)]), flush=True)
        continue
    elif way == 'content':
        reader = QImageReader(path)
        reader.setDecideFormatFromContent(True)
        # KDE's thumbnailer takes a handler's size, when it tells one, before reading.
        if reader.supportsOption(QImageIOHandler.Size) and not reader.size().isValid():
            print(json.dumps('no size'), flush=True)
            continue
    elif way == 'size':
        # What a program lays out, or KDE's thumbnailer weighs, before any picture is read.
        reader = QImageReader(path)
        size = reader.size()
        print(json.dumps([size.width(), size.height(), reader.imageFormat() == QImage.Format_RGB32]), flush=True)
        continue
    elif way == 'endless':
        device = Lying(open(path, 'rb').read(), 100, ask['sequential'], endless=True)
        reader = QImageReader(device, b'tap')
        asked = reader.canRead()
        print(json.dumps([asked, picture(reader), device.given]), flush=True)
        continue
    elif way == 'lying':
        device = Lying(open(path, 'rb').read(), ask['claims'], ask['sequential'])
        keep.append(device)
        reader = QImageReader(device, b'scr')
    if way == 'frames':
        reader = QImageReader(path)
        facts = [reader.supportsAnimation(), reader.imageCount(), reader.nextImageDelay(), reader.loopCount()]
        first = reader.read()
        frames = [[first.width(), first.height(), rgb(first)] if not first.isNull() else 'error', picture(reader)]
        facts.append(opaque(first))
        facts += [reader.canRead(), reader.jumpToImage(0), picture(reader)[2:], reader.jumpToImage(1), picture(reader)[2:]]
        # A program that steps through the frames itself, as a movie player does.
        facts += [reader.jumpToImage(2), reader.jumpToImage(0), reader.currentImageNumber()]
        reader.read()
        facts.append(reader.currentImageNumber())
        reader = QImageReader(path)
        facts += [reader.jumpToNextImage(), picture(reader)[2:]]
        # A QMovie draws its frames as pixmaps: the requests before it run with no application, as a tool's may.
        keep.append(QGuiApplication.instance() or QGuiApplication([]))
        movie = QMovie(path)
        facts += [movie.isValid(), movie.frameCount()]
        print(json.dumps([facts, frames]), flush=True)
        continue
    if 'scaled' in ask:
        reader.setScaledSize(QSize(*ask['scaled']))
    print(json.dumps(picture(reader)), flush=True)
'''


class Client:
    """One client process, asked one request at a time."""

    def __init__(self, env):
        self.process = subprocess.Popen(['/usr/bin/python3', '-c', CLIENT], env=env, stdin=subprocess.PIPE,
                                        stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        self.lists = json.loads(self.process.stdout.readline() or 'null')

    def ask(self, **request):
        self.process.stdin.write(json.dumps(request) + '\n')
        self.process.stdin.flush()
        line = self.process.stdout.readline()
        return json.loads(line) if line else "the client ended: " + self.process.stderr.read()[-1500:]

    def close(self):
        self.process.stdin.close()
        code = self.process.wait(timeout=120)
        return code, self.process.stderr.read()


def png_rows(path):
    from PIL import Image
    with Image.open(path) as image:
        return [image.width, image.height, image.convert('RGB').tobytes().hex()]


def converted(work, folder):
    """`mirel convert`'s pictures of the files in `folder`, by file name; None where it refuses."""
    subprocess.run([MIREL, 'convert', folder, '-o', 'expected', '--force'], cwd=work, capture_output=True, timeout=300)
    pictures = {}
    for name in os.listdir(f'{work}/{folder}'):
        png = f'{work}/expected/{folder}/{name}.png'
        pictures[name] = png_rows(png) if os.path.exists(png) else None
    return pictures


def shown(answer):
    return f'{answer[0]} x {answer[1]}' if isinstance(answer, list) else str(answer)[:80]


def every_kind_check(work, client):
    os.makedirs(f'{work}/kinds')
    os.makedirs(f'{work}/unnamed')
    subprocess.run([KIND_FILES, f'{work}/kinds', 'containers'], check=True, timeout=60)
    names = sorted(os.listdir(f'{work}/kinds'))
    for name in names:
        # The same bytes with no extension: what a reader told no name reads.
        shutil.copy(f'{work}/kinds/{name}', f'{work}/unnamed/{os.path.splitext(name)[0]}')
    by_name, unnamed = converted(work, 'kinds'), converted(work, 'unnamed')
    keys = set(client.lists['formats'])
    unlisted = []
    for name in names:
        want = by_name[name]
        check(want is not None, f'{name}: the command line reads it')
        path = f'{work}/kinds/{name}'
        suffix = os.path.splitext(name)[1][1:].lower()
        got = client.ask(way='name', path=path)
        check(got == want, f'{name} by its name: {shown(got)} as the command line')
        got = client.ask(way='size', path=path)
        check(got == want[:2] + [True], f'{name}: its size and RGB32 told before it is read: {got}')
        got = client.ask(way='content', path=path)
        check(got == want, f'{name} by content, as KDE\'s thumbnailer reads: {shown(got)} as the command line')
        # A buffer knows no name: the format the program names is the layout's extension when it is one of ours.
        buffered = want if suffix in keys else unnamed[os.path.splitext(name)[0]]
        got = client.ask(way='buffer', path=path, format=suffix)
        refused = buffered is None and isinstance(got, str) and got.startswith('error')
        check(got == buffered or refused, f'{name} from a buffer named "{suffix}": {shown(got)} as the command line {shown(buffered)}')
        kind, first, got = client.ask(way='typed', path=path)
        if kind in ZX_TYPES:
            check(got == want, f'{name} from a buffer named by its type {kind}, "{first}": {shown(got)} as the command line')
        else:
            unlisted.append(name)
    # What has none of the types is not listed where a program lists by type.
    check(unlisted == UNLISTED, f'no ZX file type: {unlisted}')


def flash_check(work, client):
    data = screen(41, True)
    open(f'{work}/flash.scr', 'wb').write(data)
    facts, frames = client.ask(way='frames', path=f'{work}/flash.scr')
    first, second = b''.join(decode(data)).hex(), b''.join(decode(data, True)).hex()
    check(facts[:5] == [True, 2, 320, -1, True],
          f'a flashing screen: an animation of 2 frames, 320 ms apart, looping, opaque RGB32: {facts[:5]}')
    check(frames == [[256, 192, first], [256, 192, second]], 'its frames are the two flash phases, in order')
    check(facts[5:10] == [False, True, [first], True, [second]], f'then no third; back to either frame: {facts[5:6]}')
    check(facts[10:] == [False, True, 0, 0, True, [second], True, 2],
          f'stepped by number: no frame 2, the first read is number 0; the first stepped over, the second phase; '
          f'a QMovie of two frames: {facts[10:14]} {facts[14:15]} {facts[16:]}')
    subprocess.run([MIREL, 'convert', 'flash.scr', '--flash-phase', '-o', 'phase2.png'], cwd=work, check=True,
                   capture_output=True, timeout=60)
    check(png_rows(f'{work}/phase2.png')[2] == second, 'the second frame as `mirel convert --flash-phase`')
    steady = screen(42, False)
    open(f'{work}/steady.scr', 'wb').write(steady)
    facts, frames = client.ask(way='frames', path=f'{work}/steady.scr')
    check(facts[:5] == [False, 1, 0, 0, True] and facts[-2:] == [True, 1] and frames[0][2] == b''.join(decode(steady)).hex() and frames[1].startswith('error'),
          f'a steady screen: one picture, no animation: {facts[:5]}')


def thumbnail_check(work, client):
    """Asked smaller, the thumbnail `mirel thumbnail` makes at that size."""
    open(f'{work}/thumbs.tap', 'wb').write(tap_code('one', screen(43, True)))
    for size in (96, 200):
        subprocess.run([MIREL, 'thumbnail', '-s', str(size), 'thumbs.tap', f'thumb{size}.png'], cwd=work, check=True,
                       capture_output=True, timeout=60)
        want = png_rows(f'{work}/thumb{size}.png')
        got = client.ask(way='name', path=f'{work}/thumbs.tap', scaled=want[:2])
        check(got == want, f'a tape\'s screen at {want[0]} x {want[1]}: `mirel thumbnail -s {size}`\'s pixels')
    # Qt scales nothing after a handler that takes the scaled size: any other size is the handler's to give.
    data = screen(45, False)
    open(f'{work}/large.scr', 'wb').write(data)
    doubled = b''.join(b''.join(bytes(row[x:x + 3]) * 2 for x in range(0, len(row), 3)) * 2 for row in decode(data))
    got = client.ask(way='name', path=f'{work}/large.scr', scaled=[512, 384])
    check(got == [512, 384, doubled.hex()], f'asked at 512 x 384, each pixel twice each way: {shown(got)}')
    # Smaller one way only is still a thumbnail: each pixel the average of the two rows it covers.
    got = client.ask(way='name', path=f'{work}/large.scr', scaled=[256, 96])
    rows = decode(data)
    averaged = [(a + b) / 2 for y in range(0, 192, 2) for a, b in zip(rows[y], rows[y + 1])]
    check(isinstance(got, list) and got[:2] == [256, 96] and
          max(abs(g - w) for g, w in zip(bytes.fromhex(got[2]), averaged)) <= 1,
          f'asked at 256 x 96, the thumbnail: each pixel the mean of the two rows it covers ({shown(got)})')
    for odd in ([300, 100], [256, 400], [100, 300]):
        got = client.ask(way='name', path=f'{work}/large.scr', scaled=odd)
        check(isinstance(got, list) and got[:2] == odd, f'asked at {odd[0]} x {odd[1]}: that size ({shown(got)})')


def refusals_check(work, client):
    data = screen(44, False)
    open(f'{work}/whole.scr', 'wb').write(data)
    want = [256, 192, b''.join(decode(data)).hex()]
    for claims, sequential in ((100, False), (6912, True), (1 << 30, False)):
        got = client.ask(way='lying', path=f'{work}/whole.scr', claims=claims, sequential=sequential)
        check(got == want, f'a {"sequential " if sequential else ""}device that claims {claims} bytes and gives 6912: '
                           f'the screen ({shown(got)})')
    open(f'{work}/long.tap', 'wb').write(tap_code('one', data) + tap_block(0xFF, bytes(65000)) * 259)
    got = client.ask(way='lying', path=f'{work}/long.tap', claims=100, sequential=False)
    check(isinstance(got, str) and got.startswith('error'),
          f'one that claims 100 and gives more than any ZX file holds: refused ({shown(got)})')
    for sequential in (False, True):
        asked, got, given = client.ask(way='endless', path=f'{work}/whole.scr', sequential=sequential)
        check(isinstance(got, str) and given <= (16 << 20) + (1 << 16) + 1000,
              f'a {"sequential " if sequential else ""}device that gives without end: refused, read '
              f'{given} bytes deep, no more than any ZX file holds and a read ({asked}, {shown(got)})')
    open(f'{work}/half.scr', 'wb').write(data[:3000])
    got = client.ask(way='lying', path=f'{work}/half.scr', claims=6912, sequential=False)
    check(isinstance(got, str) and got.startswith('error'), f'one that claims 6912 and gives 3000: refused ({got})')
    files = {'bad.scr': b'x' * 100, 'empty.scr': b'', 'cut.tap': tap_code('one', data)[:4000],
             'huge.scr': b'chr$' + bytes(16 * 1024 * 1024),
             # A screen first and more blocks than any ZX file holds: too large, whatever it holds.
             'huge.tap': tap_code('one', data) + tap_block(0xFF, bytes(65000)) * 259}
    for name, body in files.items():
        open(f'{work}/{name}', 'wb').write(body)
        got = client.ask(way='name', path=f'{work}/{name}')
        check(isinstance(got, str) and got.startswith('error'), f'{name}: refused, no crash ({shown(got)})')
    png = png_of(6912)
    open(f'{work}/mark.png', 'wb').write(png)
    got = client.ask(way='name', path=f'{work}/mark.png')
    check(len(png) == 6912 and got == [3, 2, '102030' * 6], f'a PNG of 6912 bytes stays Qt\'s PNG: {shown(got)}')
    # A screen's first bitmap bytes may spell a BMP's mark; its size field then counts no such file.
    marked = b'BM' + data[2:]
    open(f'{work}/marked', 'wb').write(marked)
    got = client.ask(way='content', path=f'{work}/marked')
    check(got == [256, 192, b''.join(decode(marked)).hex()], f'a screen that starts "BM" by content: the screen ({shown(got)})')
    # Read by content (as QImage::fromData reads bytes with no format), the plug-in is asked before Qt's own readers.
    for size in (6912, 49179):
        others = dict(others_of(size), png=png_of(size))
        for kind, body in others.items():
            open(f'{work}/other.{kind}', 'wb').write(body)
            got = client.ask(way='content', path=f'{work}/other.{kind}')
            check(len(body) == size and isinstance(got, list) and got[:2] == ([3, 2] if kind == 'png' else [7, 5]),
                  f'a {kind.upper()} of {size} bytes read by content stays Qt\'s {kind.upper()}: {shown(got)}')


def lists_check(client):
    xml = open(os.path.join(DIST, 'mirel-mime.xml')).read()
    globs, types = set(), set()
    for kind, body in re.findall(r'<mime-type type="([^"]+)">(.*?)</mime-type>', xml, re.S):
        types.add(kind)
        globs.update(re.findall(r'<glob pattern="\*\.([^"]+)"/>', body))
    ours = set(client.lists['formats']) - QT_OWN_FORMATS
    check(ours == globs | {'mirel'}, f'the formats: the file types\' extensions and "mirel" {sorted(ours ^ globs ^ {"mirel"})}')
    check(types <= set(client.lists['types']), f'the MIME types of mirel-mime.xml: {sorted(types - set(client.lists["types"]))}')


XML = open(os.path.join(DIST, 'mirel-mime.xml')).read()
ZX_TYPES = set(re.findall(r'<mime-type type="([^"]+)">', XML))
# Another program's extension, a 3D model's, and none that a signature names.
UNLISTED = ['k02-giga.img', 'k07-SCREEN', 'k33-blocks.stl']

# The formats Qt and Debian's own plug-ins read.
QT_OWN_FORMATS = {'bmp', 'cur', 'gif', 'ico', 'jpeg', 'jpg', 'pbm', 'pgm', 'png', 'ppm', 'svg', 'svgz', 'xbm', 'xpm'}


def main():
    work = tempfile.mkdtemp(prefix='mirel-qt-')
    os.makedirs(f'{work}/plugins/imageformats')
    shutil.copy(PLUGIN, f'{work}/plugins/imageformats/')
    os.makedirs(f'{work}/data/mime/packages')
    shutil.copy(os.path.join(DIST, 'mirel-mime.xml'), f'{work}/data/mime/packages/')
    subprocess.run(['update-mime-database', f'{work}/data/mime'], check=True, capture_output=True, timeout=60)
    env = dict(os.environ, QT_PLUGIN_PATH=f'{work}/plugins', QT_QPA_PLATFORM='offscreen', XDG_DATA_HOME=f'{work}/data')
    client = Client(env)
    check(client.lists is not None, 'the client starts and lists the formats')
    if client.lists is None:
        print(client.close()[1][-2000:])
        finish()
    lists_check(client)
    every_kind_check(work, client)
    flash_check(work, client)
    thumbnail_check(work, client)
    refusals_check(work, client)
    code, errors = client.close()
    check(code == 0, f'the client ends well ({code}): {errors[-500:]!r}')
    finish()
    shutil.rmtree(work, ignore_errors=True)


if __name__ == '__main__':
    main()
