#!/usr/bin/python3
"""tools/install-linux.sh as a user runs it, in homes of their own (one
named with a space and an ampersand, as desktop entries must quote): the
command line, its manual page and completions, the loader (through the cache the session's environment
names), Qt's image-format plug-in (through the plug-in path it names, as systemd reads it, a path the session had kept), the thumbnailer entry (run as the desktop's thumbnailers read it)
and the file types all work once installed, every loader of the system
still loads, a second install changes nothing, and --remove takes back
what it put, folders and a file-type database it started too, nothing else. --system is run into a
DESTDIR tree: the same files in the system's places, no cache written there.

    install_test.py
"""
import os
import re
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
QT_PLUGINS = '/usr/lib/x86_64-linux-gnu/qt5/plugins'

# What a GTK program of the session sees: the file's type, and its pixels.
CLIENT = r'''
import sys
import gi
gi.require_version('GdkPixbuf', '2.0')
from gi.repository import GdkPixbuf, Gio
print('formats', ','.join(sorted(f.get_name() for f in GdkPixbuf.Pixbuf.get_formats())))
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


# What a Qt program of the session sees: the formats it reads, and the picture.
QT_CLIENT = r'''
import sys
from PyQt5.QtGui import QImage, QImageReader
print('formats', ','.join(sorted(bytes(f).decode() for f in QImageReader.supportedImageFormats())))
image = QImageReader(sys.argv[1]).read().convertToFormat(QImage.Format_RGB888)
if image.isNull():
    print(sys.argv[1], 'error')
else:
    bits = image.constBits()
    bits.setsize(image.byteCount())
    data, stride = bytes(bits), image.bytesPerLine()
    print(sys.argv[1], b''.join(data[y * stride:y * stride + 3 * image.width()] for y in range(image.height())).hex())
'''


def qt_seen(home, work):
    out = subprocess.run(['/usr/bin/python3', '-c', QT_CLIENT, 'a.scr'], cwd=work, env=session_env(home),
                         capture_output=True, text=True, timeout=120).stdout
    return {line.split()[0]: line.split()[1] for line in out.splitlines() if len(line.split()) == 2}


def install(env, *words):
    return subprocess.run(['bash', SCRIPT, *words], env=env, capture_output=True, text=True, timeout=600)


# systemd's reader of environment.d, as a login runs it; a plug-in path the
# session had before (a desktop's own plug-ins) must stay on it.
GENERATOR = '/usr/lib/systemd/user-environment-generators/30-systemd-environment-d-generator'
OTHER_PLUGINS = '/opt/desktop/plugins'


def session_env(home):
    """The environment a login gives: the variables environment.d sets, as systemd reads them."""
    env = {'PATH': '/usr/bin:/bin', 'HOME': home}
    out = subprocess.run([GENERATOR], env={'HOME': home, 'QT_PLUGIN_PATH': OTHER_PLUGINS}, capture_output=True,
                         text=True, timeout=60, check=True).stdout
    for line in out.splitlines():
        key, value = line.split('=', 1)
        if key in ('GDK_PIXBUF_MODULE_FILE', 'QT_PLUGIN_PATH'):
            # Printed in double quotes where needed, " ` $ \\ escaped inside.
            env[key] = re.sub(r'\\(.)', r'\1', value[1:-1]) if value.startswith('"') else value
    return env


def seen(home, work):
    out = subprocess.run(['/usr/bin/python3', '-c', CLIENT, 'a.scr', 'mark.png'], cwd=work, env=session_env(home),
                         capture_output=True, text=True, timeout=120).stdout
    return {line.split()[0]: line.split()[1:] for line in out.splitlines()}


# The entry as the desktop's thumbnailers run it (GNOME's and XFCE's tumbler
# alike): the key file's string, its %-codes, then the shell's quoting rules.
ENTRY_COMMAND = r'''
import sys
from gi.repository import GLib
entry = GLib.KeyFile()
entry.load_from_file(sys.argv[1], GLib.KeyFileFlags.NONE)
codes = {'s': '64', 'i': GLib.shell_quote(sys.argv[2]), 'o': GLib.shell_quote(sys.argv[3]), '%': '%'}
command, at = '', 0
line = entry.get_string('Thumbnailer Entry', 'Exec')
while at < len(line):
    if line[at] == '%' and at + 1 < len(line):
        command, at = command + codes.get(line[at + 1], ''), at + 2
    else:
        command, at = command + line[at], at + 1
print(entry.get_string('Thumbnailer Entry', 'TryExec'))
print('\n'.join(GLib.shell_parse_argv(command)[1]))
'''


# What the desktop-entry rules reserve in an Exec argument: an argument with
# one of these is quoted, and inside the quotes " ` $ \\ are escaped.
RESERVED = ' \t\n"\'\\><~|&;$*?#()`'


def exec_faults(entry):
    """How the entry's Exec line breaks the desktop-entry rules: the string's
    escapes first, then the quoting of its arguments and its %-codes."""
    line = next((l for l in open(entry, encoding='utf-8').read().splitlines() if l.startswith('Exec=')), None)
    if line is None:
        return ['no Exec line']
    faults, value, at = [], '', 5
    while at < len(line):
        if line[at] == '\\':
            escaped = {'s': ' ', 'n': '\n', 't': '\t', 'r': '\r', '\\': '\\'}.get(line[at + 1:at + 2])
            if escaped is None:
                faults.append(f'string escape \\{line[at + 1:at + 2]} at {at}')
            value, at = value + (escaped or ''), at + 2
        else:
            value, at = value + line[at], at + 1
    quoted, at = False, 0
    while at < len(value):
        c = value[at]
        if quoted and c == '\\':
            if value[at + 1:at + 2] not in ('"', '`', '$', '\\'):
                faults.append(f'a backslash not escaping " ` $ \\ in quotes at {at}')
            at += 2
            continue
        if c == '"':
            quoted = not quoted
        elif c == '%':
            if value[at + 1:at + 2] not in tuple('%siou'):  # a thumbnailer's codes
                faults.append(f'a lone % at {at}')
            at += 1
        elif quoted and c in '`$':
            faults.append(f'{c} unescaped in quotes at {at}')
        elif not quoted and c in RESERVED and c != ' ':
            faults.append(f'{c!r} unquoted at {at}')
        at += 1
    if quoted:
        faults.append('a quote left open')
    return faults


def tree(root):
    return sorted(os.path.relpath(os.path.join(d, n), root) for d, dirs, files in os.walk(root) for n in dirs + files)


def user_install_check(work, home):
    """One user's install, again over itself, and its removal."""
    first = screen(21, False)
    open(f'{work}/a.scr', 'wb').write(first)
    env = {'PATH': os.environ['PATH'], 'HOME': home}
    before = tree(home)
    system_formats = seen(work, work)['formats'][0]

    r = install(env)
    check(r.returncode == 0, f'--user by default: {r.stdout!r} {r.stderr!r}')
    program = f'{home}/.local/bin/mirel'
    check(os.access(program, os.X_OK) and subprocess.run([program, '--help'], capture_output=True).returncode == 0,
          'the command line in ~/.local/bin')
    # The manual page and the completions, found as each program finds them in a session whose PATH has ~/.local/bin.
    session = {'PATH': f'{home}/.local/bin:/usr/bin:/bin', 'HOME': home}
    page = subprocess.run(['man', '-w', 'mirel'], env=session, capture_output=True, text=True, timeout=60).stdout.strip()
    check(page == f'{home}/.local/share/man/man1/mirel.1', f'man finds the manual page: {page!r}')
    completed = {
        # bash-completion's own loader splits a home with a space; its folder is read here as it names it.
        'bash': subprocess.run(['bash', '-c', 'source /usr/share/bash-completion/bash_completion; '
                                'source "$HOME/.local/share/bash-completion/completions/mirel"; '
                                'COMP_WORDS=(mirel convert --scr); COMP_CWORD=2; _mirel; echo "${COMPREPLY[*]}"'],
                               env=session, capture_output=True, text=True, timeout=60).stdout.strip(),
        'zsh': subprocess.run(['zsh', '-fc', 'fpath=(~/.local/share/zsh/site-functions $fpath); autoload -Uz compinit; '
                               'compinit -u -D; echo ${_comps[mirel]}'], env=session, capture_output=True, text=True,
                              timeout=60).stdout.strip(),
        # fish keeps data of its own in XDG_DATA_HOME: elsewhere, so the home stays as it was.
        'fish': subprocess.run(['fish', '-c', 'complete -C "mirel convert --scr"'], capture_output=True,
                               env=dict(session, XDG_DATA_HOME=f'{work}/fish-data'),
                               text=True, timeout=60).stdout.split('\t')[0]}
    check(completed == {'bash': '--screen', 'zsh': '_mirel', 'fish': '--screen'},
          f'bash and fish complete --scr, zsh knows the completion from its folder: {completed}')
    shown = seen(home, work)
    check(shown.get('a.scr') == ['image/x-zx-spectrum-screen', b''.join(decode(first)).hex()],
          f'a GTK program of the next session knows the type and reads the picture: {shown.get("a.scr", [""])[0]}')
    check(shown.get('mark.png') == ['image/png', '102030' * 6], 'and still reads the system\'s types')
    check(shown['formats'][0] == ','.join(sorted(system_formats.split(',') + ['mirel'])),
          f'every loader of the system, and Mirel\'s: {shown["formats"][0]} against {system_formats}')
    session = session_env(home)
    check(session.get('QT_PLUGIN_PATH') == f'{home}/.local/lib/mirel/qt5:{OTHER_PLUGINS}' and
          session.get('GDK_PIXBUF_MODULE_FILE') == f'{home}/.local/lib/mirel/loaders.cache',
          f'the session\'s plug-in path and loaders\' cache, as systemd reads them, the path before kept: {session}')
    qt = qt_seen(home, work)
    check(qt.get('a.scr') == b''.join(decode(first)).hex() and {'png', 'jpg', 'scr', 'tap'} <= set(qt['formats'].split(',')),
          f'a Qt program of the next session reads the picture, and the system\'s formats still: {qt.get("formats")}')
    entry = f'{home}/.local/share/thumbnailers/mirel.thumbnailer'
    read = subprocess.run(['/usr/bin/python3', '-c', ENTRY_COMMAND, entry, f'{work}/a.scr', f'{work}/thumb.png'],
                          capture_output=True, text=True, timeout=60)
    faults = exec_faults(entry)
    check(not faults, f'the Exec line keeps the desktop-entry rules: {faults}')
    try_exec, *words = read.stdout.splitlines() if read.returncode == 0 else ('', read.stderr)
    check(try_exec == program and words[:4] == [program, 'thumbnail', '-s', '64'],
          f'the thumbnailer entry names the program where it was put: {try_exec!r} {words}')
    if os.path.exists(f'{work}/thumb.png'):
        os.remove(f'{work}/thumb.png')
    done = subprocess.run(words, env={'PATH': '/usr/bin:/bin'}, capture_output=True, timeout=60)
    check(done.returncode == 0 and open(f'{work}/thumb.png', 'rb').read(8) == b'\x89PNG\r\n\x1a\n',
          'the entry\'s command runs without the user\'s PATH')

    r = install(env, '--user')
    check(r.returncode == 0 and seen(home, work).get('a.scr', [''])[0] == 'image/x-zx-spectrum-screen',
          'installed again over itself')

    r = install(env, '--remove')
    check(r.returncode == 0 and tree(home) == before,
          f'--remove leaves the home as it was: {sorted(set(tree(home)) ^ set(before))}')
    shown = seen(home, work)
    check(shown.get('a.scr', [''])[0] != 'image/x-zx-spectrum-screen' and shown.get('a.scr', ['', ''])[1] == 'error',
          f'and the types and the loader are forgotten: {shown.get("a.scr", [""])[0]}')
    qt = qt_seen(home, work)
    check(qt.get('a.scr') == 'error' and 'scr' not in qt['formats'].split(','), 'and Qt programs no longer read it')


def main():
    work = tempfile.mkdtemp(prefix='mirel-install-')
    subprocess.run(['convert', '-size', '3x2', 'xc:#102030', f'{work}/mark.png'], check=True, timeout=60)
    home = f'{work}/home'
    os.makedirs(f'{home}/.local/bin')
    os.makedirs(f'{home}/.local/share/mime/packages')
    os.makedirs(f'{home}/.local/lib/mirel')  # empty, the user's own: it stays
    open(f'{home}/.local/bin/other', 'w').write('not ours')
    shutil.copy('/usr/share/mime/packages/freedesktop.org.xml', f'{home}/.local/share/mime/packages/other.xml')
    subprocess.run(['update-mime-database', f'{home}/.local/share/mime'], check=True, capture_output=True, timeout=60)
    user_install_check(work, home)
    check(open(f'{home}/.local/bin/other').read() == 'not ours' and
          os.path.exists(f'{home}/.local/share/mime/packages/other.xml'), 'what is not Mirel\'s stays')
    fresh = f'{work}/Jo & Al\'s "home" $x`%i\\'
    os.makedirs(fresh)
    user_install_check(work, fresh)
    # A file-type database of the user's own, with no packages left in it.
    empty = f'{work}/empty'
    os.makedirs(f'{empty}/.local/share/mime/packages')
    subprocess.run(['update-mime-database', f'{empty}/.local/share/mime'], check=True, capture_output=True, timeout=60)
    user_install_check(work, empty)
    env = {'PATH': os.environ['PATH'], 'HOME': home}

    root = f'{work}/root'
    r = install(dict(env, DESTDIR=root), '--system')
    placed = [p for p in ('/usr/local/bin/mirel', f'{MODULE_DIR}/libpixbufloader-mirel.so',
                          f'{QT_PLUGINS}/imageformats/libqmirel.so',
                          '/usr/local/share/thumbnailers/mirel.thumbnailer', '/usr/local/share/mime/packages/mirel.xml',
                          '/usr/local/share/man/man1/mirel.1', '/usr/local/share/bash-completion/completions/mirel',
                          '/usr/local/share/zsh/site-functions/_mirel', '/usr/local/share/fish/vendor_completions.d/mirel.fish')
              if os.path.exists(root + p)]
    check(r.returncode == 0 and len(placed) == 9, f'--system into DESTDIR: {placed} {r.stderr!r}')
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
