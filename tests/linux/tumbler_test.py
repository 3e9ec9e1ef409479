#!/usr/bin/python3
"""XFCE's thumbnail service (Debian's tumbler) with Mirel installed for one
user by tools/install-linux.sh: asked over its D-Bus interface, as a file
manager asks it, for thumbnails of pictures whose size several layouts
share, it makes each the one `mirel thumbnail` makes for the same file
(the service's gdk-pixbuf plug-in would hand the loader no name).

    tumbler_test.py
"""
import hashlib
import os
import shutil
import subprocess
import sys
import tempfile
import urllib.parse

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..'))
from zx_pictures import screen  # noqa: E402
from checks import check, finish  # noqa: E402

REPO = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..')
TUMBLERD = '/usr/lib/x86_64-linux-gnu/tumbler-1/tumblerd'

# A file manager's request: queue the files with their types, wait until the
# service has finished them, and say which it made.
CLIENT = r'''
import sys
from gi.repository import Gio, GLib
bus = Gio.bus_get_sync(Gio.BusType.SESSION)
service = Gio.DBusProxy.new_sync(bus, 0, None, 'org.freedesktop.thumbnails.Thumbnailer1',
                                 '/org/freedesktop/thumbnails/Thumbnailer1', 'org.freedesktop.thumbnails.Thumbnailer1')
loop, made = GLib.MainLoop(), []
def heard(proxy, sender, signal, values):
    if signal == 'Ready':
        made.extend(values[1])
    elif signal == 'Error':
        print('error', *values[1], values[3])
    elif signal == 'Finished':
        loop.quit()
service.connect('g-signal', heard)
uris, kinds = sys.argv[1::2], sys.argv[2::2]
service.call_sync('Queue', GLib.Variant('(asasssu)', (uris, kinds, 'normal', 'default', 0)), 0, 60000, None)
GLib.timeout_add_seconds(60, loop.quit)
loop.run()
for uri in made:
    print('ready', uri)
'''


def main():
    work = tempfile.mkdtemp(prefix='mirel-tumbler-')
    home = f'{work}/home'
    os.makedirs(home)
    env = {'PATH': os.environ['PATH'], 'HOME': home}
    done = subprocess.run(['bash', os.path.join(REPO, 'tools', 'install-linux.sh')], env=env, capture_output=True,
                          text=True, timeout=600)
    check(done.returncode == 0, f'installed for the user {done.stderr!r}')
    # The session a login gives, with the service's own cache of thumbnails in the home.
    for line in open(f'{home}/.config/environment.d/60-mirel.conf').read().splitlines():
        key, value = line.split('=', 1)
        env[key] = value
    env.update(XDG_RUNTIME_DIR=work, XDG_CONFIG_DIRS='/etc/xdg', XDG_DATA_DIRS='/usr/local/share:/usr/share')

    # 12288 bytes: multicolour by content, Next LoRes and Next hi-res by name.
    pixels = screen(31, False)
    data = (pixels * 2)[:12288]
    names = ['lores.slr', 'hires.shr', 'colours.mc']
    for name in names:
        open(f'{work}/{name}', 'wb').write(data)
    uris = ['file://' + urllib.parse.quote(f'{work}/{name}') for name in names]

    bus = subprocess.Popen(['dbus-daemon', '--session', '--nofork', '--print-address=1'], env=env,
                           stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
    try:
        env['DBUS_SESSION_BUS_ADDRESS'] = bus.stdout.readline().strip()
        service = subprocess.Popen([TUMBLERD], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        try:
            # Each with the file type its name gives, as a file manager asks.
            types = {'slr': 'image/x-zx-spectrum-next-lores', 'shr': 'image/x-zx-spectrum-next-hires'}
            asked = [word for uri in uris for word in (uri, types.get(uri[-3:], 'image/x-zx-spectrum-screen'))]
            out = subprocess.run(['/usr/bin/python3', '-c', CLIENT, *asked], env=env, capture_output=True, text=True,
                                 timeout=120)
        finally:
            service.terminate()
            service.wait(timeout=30)
    finally:
        bus.terminate()
        bus.wait(timeout=30)
    check(sorted(l[6:] for l in out.stdout.splitlines()) == sorted(uris),
          f'the service makes every thumbnail asked for: {out.stdout!r} {out.stderr[-300:]!r}')

    from PIL import Image
    for name, uri in zip(names, uris):
        subprocess.run([f'{home}/.local/bin/mirel', 'thumbnail', '-s', '128', name, f'{name}.png'], cwd=work, check=True,
                       capture_output=True, timeout=60)
        made = f'{home}/.cache/thumbnails/normal/{hashlib.md5(uri.encode()).hexdigest()}.png'
        shown = b''
        if os.path.exists(made):
            with Image.open(made) as image:
                shown = image.convert('RGB').tobytes() + b'%dx%d' % image.size
        with Image.open(f'{work}/{name}.png') as image:
            want = image.convert('RGB').tobytes() + b'%dx%d' % image.size
        check(shown == want, f'{name}: the service\'s thumbnail is mirel thumbnail\'s ({shown[-8:]!r}, {want[-8:]!r})')

    finish()
    shutil.rmtree(work, ignore_errors=True)


if __name__ == '__main__':
    main()
