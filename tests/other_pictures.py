"""Pictures of other formats at a ZX file's size, for the loaders' tests:
what the plug-ins must leave to those formats' own readers."""
import io
import zlib

from PIL import Image


def png_of(size):
    """A 3 x 2 PNG padded by a text chunk to `size` bytes."""
    def chunk(kind, body):
        return len(body).to_bytes(4, 'big') + kind + body + zlib.crc32(kind + body).to_bytes(4, 'big')
    rows = zlib.compress(b''.join(b'\0' + b'\x10\x20\x30' * 3 for _ in range(2)))
    head = b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', (3).to_bytes(4, 'big') + (2).to_bytes(4, 'big') + b'\x08\x02\0\0\0')
    tail = chunk(b'IDAT', rows) + chunk(b'IEND', b'')
    return head + chunk(b'tEXt', b'c\0' + b'x' * (size - len(head) - len(tail) - 14)) + tail


def others_of(size):
    """A 7 x 5 JPEG, GIF and BMP of `size` bytes (a comment, a comment
    extension, padding after the rows that the size field counts)."""
    picture = Image.new('RGB', (7, 5), (10, 200, 30))
    made = {}
    for kind in ('JPEG', 'GIF'):
        for length in range(size, 0, -1):
            out = io.BytesIO()
            picture.save(out, kind, comment=b'x' * length)
            if len(out.getvalue()) == size:
                made[kind.lower()] = out.getvalue()
                break
    out = io.BytesIO()
    picture.save(out, 'BMP')
    bmp = out.getvalue().ljust(size, b'\0')
    made['bmp'] = bmp[:2] + size.to_bytes(4, 'little') + bmp[6:]
    return made
