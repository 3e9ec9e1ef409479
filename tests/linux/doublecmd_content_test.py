#!/usr/bin/env python3
"""Mirel.wdx inside Debian's Double Commander (GTK2): its fields as columns.

A throw-away configuration registers the content module with its own
detect string and makes the file panels' column set one column a field;
the host starts under its own Xvfb in a folder of every kind (written by
KIND_FILES), a damaged file and a file it is never offered. All files are
marked and the host's own "Copy all shown columns" puts the columns' text
on the clipboard, read back here: each file's values must be what
`mirel info --json` says of it, and empty for the files that give none.
Then the host's own search by plug-in fields (saved search templates with
plug-in conditions, the conditions of Find files, applied by marking the
files a template finds) must find exactly the files `mirel info` says.

    doublecmd_content_test.py MODULE KIND_FILES MIREL   (MIREL_DC_CONTENT_DISPLAY: the display, :96)
"""
import ctypes
import json
import os
import shutil
import subprocess
import sys
import tempfile
from xml.sax.saxutils import escape

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..'))
import doublecmd_driver as host_test  # noqa: E402
from checks import check, failures, finish  # noqa: E402

MODULE, KIND_FILES, MIREL = (os.path.abspath(arg) for arg in sys.argv[1:4])
DISPLAY = os.environ.get('MIREL_DC_CONTENT_DISPLAY', ':96')
host_test.DISPLAY = DISPLAY
host_test.env['DISPLAY'] = DISPLAY
env = host_test.env

# The columns: the field's name in the module and the key `mirel info --json` tells it by.
FIELDS = [('Layout', 'layout'), ('Width', 'width'), ('Height', 'height'), ('Colours', 'colours'),
          ('Screens', 'screens'), ('Container', 'container'), ('Border colour', 'border'), ('Flashes', 'flashes'),
          ('Palette', 'palette'), ('ZX picture', None)]
# (Ctrl+Alt with a function key would switch the X server's consoles.)
COPY_KEY = 'ctrl+shift+F12'
# Searches: a name, the plug-in condition (field, field type, operator of
# the host's list, value) and which files it finds by what `mirel info` says.
SEARCHES = [
    ('Gigascreen pictures', 'Layout', 8, 0, 'Gigascreen', lambda info: info['layout'] == 'Gigascreen', 'ctrl+shift+F9'),
    ('Several screens', 'Screens', 1, 2, '1', lambda info: info['screens'] > 1, 'ctrl+shift+F8'),
    ('TR-DOS disks', 'Container', 7, 0, 'TR-DOS disk', lambda info: info['container'] == 'TR-DOS disk', 'ctrl+shift+F7'),
]
UNMARK_KEY, COPY_NAMES_KEY = 'ctrl+shift+F10', 'ctrl+shift+x'


def content_detect_string():
    buffer = ctypes.create_string_buffer(2048)
    ctypes.CDLL(MODULE).ContentGetDetectString(buffer, 2048)
    return buffer.value.decode()


def column(title, function):
    return (f'<Column><Title>{escape(title)}</Title><FuncString>{escape(function)}</FuncString>'
            '<Width>90</Width><Align>0</Align></Column>')


def template(name, field, field_type, compare, value):
    return (f'<Template><Name>{escape(name)}</Name><StartPath/><FilesMasks>*</FilesMasks><SearchDepth>-1</SearchDepth>'
            f'<ContentPlugins Enabled="True" Combine="True"><Plugin><Name>Mirel</Name><Field>{escape(field)}</Field>'
            f'<Unit/><FieldType>{field_type}</FieldType><Compare>{compare}</Compare><Value>{escape(value)}</Value>'
            '</Plugin></ContentPlugins></Template>')


def hotkey(key, command, param=None):
    shortcut = '+'.join(part.capitalize() for part in key.split('+'))
    return (f'<Hotkey><Shortcut>{shortcut}</Shortcut><Command>{command}</Command>'
            + (f'<Param>{escape(param)}</Param>' if param else '') + '</Hotkey>')


def configure(config):
    """The host's own configuration, made by one start and quit, with the
    module added, the default column set made Mirel's and a key for the
    host's copy of the shown columns."""
    first = subprocess.Popen(['doublecmd', f'--config-dir={config}', host_test.WORK], env=env,
                             stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    host_test.quit_host(first, host_test.window('Double Commander'))
    path = os.path.join(config, 'doublecmd.xml')
    text = open(path, encoding='utf-8').read()
    entry = (f'<WdxPlugin><Name>Mirel</Name><Path>{escape(MODULE)}</Path>'
             f'<DetectString>{escape(content_detect_string())}</DetectString></WdxPlugin></WdxPlugins>')
    if text.count('</WdxPlugins>') != 1:
        raise SystemExit('the host wrote no content plug-in list')
    text = text.replace('</WdxPlugins>', entry)
    start = text.find('<Columns>', text.find('<ColumnsSets'))
    end = text.find('</Columns>', start)
    if start < 0 or end < 0:
        raise SystemExit('the host wrote no column set')
    columns = column('Name', '[DC().GETFILENAME{}]') + ''.join(
        column(name, f'[Plugin(Mirel).{name}{{}}]') for name, _ in FIELDS)
    text = text[:start] + '<Columns>' + columns + text[end:]
    if text.count('<SearchTemplates/>') != 1:
        raise SystemExit('the host wrote no empty list of search templates')
    templates = ''.join(template(name, field, kind, compare, value) for name, field, kind, compare, value, _, _ in SEARCHES)
    open(path, 'w', encoding='utf-8').write(text.replace('<SearchTemplates/>', f'<SearchTemplates>{templates}</SearchTemplates>'))
    path = os.path.join(config, 'shortcuts.scf')
    text = open(path, encoding='utf-8').read()
    hotkeys = '<Form Name="Main">' + hotkey(COPY_KEY, 'cm_CopyFileDetailsToClip') + hotkey(
        UNMARK_KEY, 'cm_MarkUnmarkAll') + ''.join(hotkey(key, 'cm_MarkPlus', f'mask=>{name}') for name, *_, key in SEARCHES)
    if text.count('<Form Name="Main">') != 1:
        raise SystemExit('the host wrote no main window hotkeys')
    open(path, 'w', encoding='utf-8').write(text.replace('<Form Name="Main">', hotkeys))


def clipboard():
    """The clipboard's text on the host's display, by GTK's own reading."""
    reader = ('import gi; gi.require_version("Gtk", "3.0"); from gi.repository import Gtk, Gdk; '
              'text = Gtk.Clipboard.get(Gdk.SELECTION_CLIPBOARD).wait_for_text(); print(text or "", end="")')
    return subprocess.run(['/usr/bin/python3', '-c', reader], env=env, capture_output=True, text=True,
                          timeout=30).stdout


def shown(value):
    """A `mirel info --json` value as the host shows it in a column."""
    if value is None:
        return ''
    if isinstance(value, bool):
        return 'True' if value else 'False'
    return str(value)


def main():
    host_test.WORK = work = tempfile.mkdtemp(prefix='mirel-dc-content-')
    files = os.path.join(work, 'files')
    os.mkdir(files)
    subprocess.run([KIND_FILES, files, 'containers'], check=True)
    kinds = sorted(os.listdir(files))
    # A tape whose one block claims more bytes than the file holds.
    open(os.path.join(files, 'damaged.tap'), 'wb').write(b'\xff\x1a\xff' + b'\x55' * 297)
    open(os.path.join(files, 'notes.txt'), 'w').write('not offered to the module\n')
    xvfb = subprocess.Popen(['Xvfb', DISPLAY, '-screen', '0', '1280x1024x24', '-nolisten', 'tcp'],
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        host_test.wait_for('the display', lambda: os.path.exists(f'/tmp/.X11-unix/X{DISPLAY[1:]}'), 20)
        config = os.path.join(work, 'config')
        os.mkdir(config)
        configure(config)
        log = open(os.path.join(work, 'host.log'), 'w')
        host = subprocess.Popen(['doublecmd', f'--config-dir={config}', files], env=env, stdout=log, stderr=log)
        main_window = host_test.window('Double Commander')
        host_test.xdotool('windowmove', '--sync', main_window, '0', '0')
        host_test.xdotool('windowsize', '--sync', main_window, '1200', '900')
        host_test.xdotool('mousemove', '--window', main_window, '300', '200', 'click', '1')

        def copied():
            # The host asks the module for the rows it shows: each row is
            # shown once before the copy.
            host_test.keys(main_window, 'Home', *['Page_Down'] * 3, 'Home', 'ctrl+a', COPY_KEY)
            rows = {line.split('\t')[0]: line.split('\t')[1:] for line in clipboard().splitlines() if line}
            return rows if all(rows.get(name, [''])[0] for name in kinds) else None

        rows = host_test.wait_for('the shown columns of every kind on the clipboard', copied, 60)
        infos = {}
        for name in kinds:
            infos[name] = info = json.loads(subprocess.run([MIREL, 'info', '--json', os.path.join(files, name)],
                                                           check=True, capture_output=True, text=True, timeout=30).stdout)
            want = [shown(info[key]) if key else 'True' for _, key in FIELDS]
            got = rows.get(name)
            check(got == want, f'{name}: the columns show {got}, mirel info says {want}')
        check(rows.get('damaged.tap') == [''] * 9 + ['False'],
              f'a damaged file: no values, not a ZX picture: {rows.get("damaged.tap")}')
        check(rows.get('notes.txt') == [''] * 10, f'a file never offered: no values: {rows.get("notes.txt")}')

        for name, field, _, _, value, finds, key in SEARCHES:
            want = sorted(n for n, info in infos.items() if finds(info))
            host_test.keys(main_window, UNMARK_KEY, key, COPY_NAMES_KEY)
            found = sorted(line for line in clipboard().splitlines() if line)
            check(want and found == want, f'the search for {name} ({field} {value}) finds {found}, {want} by mirel info')
        host_test.quit_and_read_log(host, main_window, log, ['Access violation', 'Exception'])
    finally:
        subprocess.run(['pkill', '-f', f'doublecmd --config-dir={os.path.join(work, "config")}'])
        xvfb.terminate()
        xvfb.wait(timeout=20)
    if failures:
        finish('; the host printed:\n' + open(os.path.join(work, 'host.log'), errors='replace').read()[-3000:])
    shutil.rmtree(work, ignore_errors=True)
    finish()


if __name__ == '__main__':
    main()
