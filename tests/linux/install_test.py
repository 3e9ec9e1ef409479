#!/usr/bin/python3
"""tools/install-linux.sh as a user runs it, in a home of its own: the
command line, the loader (through the cache the session's environment
names), the thumbnailer entry and the file types all work once installed,
the system's loaders still load, a second install changes nothing, and
--remove takes back what it put, nothing else. --system is run into a
DESTDIR tree: the same files in the system's places, no cache written there.

    install_test.py
"""
import os
import shlex
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..'))
from zx_pictures import decode, screen  # noqa: E402
from checks import check, finish  # noqa: E402

REPO = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..')
SCRIPT = os.path.join(REPO, 'tools', 'install-linux.sh')
MODULE_DIR = '/usr/lib/x86_64-linux-gnu/gdk-pixbuf-2.0/2.10.0/loaders'

# What a GTK program of the session sees: the file's type, and its pixels.
CLIENT = r'''
import sys
import gi
gi.require_version('GdkPixbuf', '2.0')
from gi.repository import GdkPixbuf, Gio
for path in sys.argv[1:]:
    kind, _ = Gio.content_type_guess(path, None)
    try:
        p = GdkPixbuf.Pixbuf.new_from_file(path)
        n, stride, data = p.get_n_channels(), p.get_rowstride(), p.get_pixels()
        rgb = b''.join(bytes(b for i, b in enumerate(data[y * stride:y * stride + p.get_width() * n]) if i % n < 3)
                       for y in range(p.get_height()))
        print(path, kind, rgb.hex())
    except Exception as e:
        print(path, kind, 'error')
'''


def install(env, *words):
    return subprocess.run(['bash', SCRIPT, *words], env=env, capture_output=True, text=True, timeout=600)


def session_env(home):
    """The environment a login gives: the variables environment.d sets."""
    env = {'PATH': os.environ['PATH'], 'HOME': home}
    conf = f'{home}/.config/environment.d/60-mirel.conf'
    if os.path.exists(conf):
        for line in open(conf).read().splitlines():
            key, value = line.split('=', 1)
            env[key] = value
    return env


def seen(home, work):
    out = subprocess.run(['/usr/bin/python3', '-c', CLIENT, 'a.scr', 'mark.png'], cwd=work, env=session_env(home),
                         capture_output=True, text=True, timeout=120).stdout
    return {line.split()[0]: line.split()[1:] for line in out.splitlines()}


def main():
    work = tempfile.mkdtemp(prefix='mirel-install-')
    home = f'{work}/home'
    os.makedirs(f'{home}/.local/bin')
    os.makedirs(f'{home}/.local/share/mime/packages')
    open(f'{home}/.local/bin/other', 'w').write('not ours')
    shutil.copy('/usr/share/mime/packages/freedesktop.org.xml', f'{home}/.local/share/mime/packages/other.xml')
    first = screen(21, False)
    open(f'{work}/a.scr', 'wb').write(first)
    subprocess.run(['convert', '-size', '3x2', 'xc:#102030', f'{work}/mark.png'], check=True, timeout=60)
    env = {'PATH': os.environ['PATH'], 'HOME': home}

    r = install(env)
    check(r.returncode == 0, f'--user by default: {r.stdout!r} {r.stderr!r}')
    program = f'{home}/.local/bin/mirel'
    check(os.access(program, os.X_OK) and subprocess.run([program, '--help'], capture_output=True).returncode == 0,
          'the command line in ~/.local/bin')
    shown = seen(home, work)
    check(shown.get('a.scr') == ['image/x-zx-spectrum-screen', b''.join(decode(first)).hex()],
          f'a GTK program of the next session knows the type and reads the picture: {shown.get("a.scr", [""])[0]}')
    check(shown.get('mark.png') == ['image/png', '102030' * 6], 'and still reads the system\'s types')
    entry = open(f'{home}/.local/share/thumbnailers/mirel.thumbnailer').read()
    command = [line[5:] for line in entry.splitlines() if line.startswith('Exec=')][0]
    check(command.startswith(program + ' '), f'the thumbnailer entry names the program where it was put: {command}')
    words = [w.replace('%s', '64').replace('%i', f'{work}/a.scr').replace('%o', f'{work}/thumb.png')
             for w in shlex.split(command)]
    done = subprocess.run(words, env={'PATH': '/usr/bin:/bin'}, capture_output=True, timeout=60)
    check(done.returncode == 0 and open(f'{work}/thumb.png', 'rb').read(8) == b'\x89PNG\r\n\x1a\n',
          'the entry\'s command runs without the user\'s PATH')

    r = install(env, '--user')
    check(r.returncode == 0 and seen(home, work).get('a.scr', [''])[0] == 'image/x-zx-spectrum-screen',
          'installed again over itself')

    r = install(env, '--remove')
    gone = [p for p in (program, f'{home}/.local/lib/mirel', f'{home}/.local/share/thumbnailers/mirel.thumbnailer',
                        f'{home}/.local/share/mime/packages/mirel.xml', f'{home}/.config/environment.d/60-mirel.conf')
            if os.path.exists(p)]
    check(r.returncode == 0 and not gone, f'--remove takes back every file: {gone}')
    shown = seen(home, work)
    check(shown.get('a.scr', [''])[0] != 'image/x-zx-spectrum-screen' and shown.get('a.scr', ['', ''])[1] == 'error',
          f'and the types and the loader are forgotten: {shown.get("a.scr", [""])[0]}')
    check(open(f'{home}/.local/bin/other').read() == 'not ours' and
          os.path.exists(f'{home}/.local/share/mime/packages/other.xml'), 'what is not Mirel\'s stays')

    root = f'{work}/root'
    r = install(dict(env, DESTDIR=root), '--system')
    placed = [p for p in ('/usr/local/bin/mirel', f'{MODULE_DIR}/libpixbufloader-mirel.so',
                          '/usr/local/share/thumbnailers/mirel.thumbnailer', '/usr/local/share/mime/packages/mirel.xml')
              if os.path.exists(root + p)]
    check(r.returncode == 0 and len(placed) == 4, f'--system into DESTDIR: {placed} {r.stderr!r}')
    check('Exec=/usr/local/bin/mirel thumbnail' in open(f'{root}/usr/local/share/thumbnailers/mirel.thumbnailer').read(),
          'its entry names the program as the system will have it')
    check(not os.path.exists(f'{root}/usr/local/share/mime/mime.cache') and
          not os.path.exists(f'{root}{os.path.dirname(MODULE_DIR)}/loaders.cache'), 'no cache written into DESTDIR')
    r = install(dict(env, DESTDIR=root), '--system', '--remove')
    left = [p for _, _, files in os.walk(root) for p in files]
    check(r.returncode == 0 and not left, f'and removed from it: {left}')
    r = install(env, '--everywhere')
    check(r.returncode == 2 and "no option '--everywhere'" in r.stderr, 'a wrong option: status 2')

    finish()
    shutil.rmtree(work, ignore_errors=True)


if __name__ == '__main__':
    main()
