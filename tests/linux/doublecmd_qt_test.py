#!/usr/bin/env python3
"""Mirel inside Debian's Qt build of Double Commander, driven as the GTK
build's test drives that one, from the same installed folder.

The folder holds Mirel.wlx and the doors beside it. With the Qt door there
the F3 viewer must show a screen 1:1, zoom it and back, fit it by a double
click, hand the host the keys it does not use (Right, with nothing to move,
the next file; Esc, the close), step to a tape's second screen, show a file of every kind (written by
KIND_FILES) as the command line draws it, and close; quick view must show
the screen in the other panel; the settings are saved beside the module;
the GTK door is never loaded. Without a Qt
door (taken out of the folder) the module refuses quietly: no box, no
crash, nothing printed, and the host's own viewer shows the file. First,
with no host at all: the module needs neither toolkit's libraries, and a
process that never started a toolkit is refused quietly with the parent
unread. The host must quit cleanly each time.

    doublecmd_qt_test.py MODULE KIND_FILES MIREL   (MODULE: Mirel.wlx, the doors
    beside it; MIREL_DC_QT: the Qt build's program, /opt/doublecmd-qt/doublecmd,
    unpacked by tools/setup.sh; MIREL_DC_QT_DISPLAY: the display, :95)
"""
import os
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..'))
import doublecmd_driver as dc  # noqa: E402
from doublecmd_driver import find, keys, open_viewer, shot, wait_for, xdotool  # noqa: E402
from zx_pictures import decode, screen, tap_code  # noqa: E402
from checks import check  # noqa: E402

HOST = os.environ.get('MIREL_DC_QT', '/opt/doublecmd-qt/doublecmd')
dc.DISPLAY = os.environ.get('MIREL_DC_QT_DISPLAY', ':95')
dc.env = dict(os.environ, DISPLAY=dc.DISPLAY, HOME=tempfile.mkdtemp(prefix='mirel-dcqt-home-'))
dc.CLOSE_KEY = 'Escape'
# What the host prints when something went wrong in it or in the module.
SIGNS = ('Gtk-', 'GLib-', 'GdkPixbuf', 'Segmentation', 'Access violation', 'Mirel:')

# Run with no display and no toolkit started: ListLoad on a picture with a
# parent at an address that may not be read answers null, reads nothing and
# loads no door.
WITHOUT_TOOLKIT = '''
import ctypes, sys
module = ctypes.CDLL(sys.argv[1])
module.ListLoad.restype = ctypes.c_void_p
module.ListLoad.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
refused = module.ListLoad(16, sys.argv[2].encode(), 2) is None
doors = [line for line in open('/proc/self/maps') if 'Mirel-' in line]
sys.exit(0 if refused and not doors else 3)
'''


def quit_host(host, main):
    """A click on the host's Exit button, the last of its bottom row (this
    build takes no Alt+X from xdotool), until it has quit; its exit status."""
    for _ in range(6):
        width, height = xdotool('getwindowgeometry', '--shell', main)[3:5]
        xdotool('mousemove', '--window', main, str(int(width.split('=')[1]) - 40),
                str(int(height.split('=')[1]) - 10), 'click', '1')
        try:
            return host.wait(timeout=10)
        except subprocess.TimeoutExpired:
            pass
    raise SystemExit('the host did not quit')


def mapped(pid, name):
    """Whether the process has the installed file of that name loaded."""
    with open(f'/proc/{pid}/maps') as maps:
        return any(line.rstrip().endswith('/module/' + name) for line in maps)


def without_a_host(files, picture):
    needed = subprocess.run(['readelf', '-d', dc.MODULE], capture_output=True, text=True, check=True).stdout
    libraries = [line.split('[')[1].rstrip(']') for line in needed.splitlines() if '(NEEDED)' in line]
    check(not any(word in name for name in libraries for word in ('gtk', 'gdk', 'glib', 'gobject', 'Qt')),
          f'Mirel.wlx needs neither toolkit: {libraries}')
    alone = subprocess.run([sys.executable, '-c', WITHOUT_TOOLKIT, dc.MODULE, picture], capture_output=True,
                           text=True, timeout=60, env={k: v for k, v in os.environ.items() if k != 'DISPLAY'})
    check(alone.returncode == 0, f'without a toolkit: a quiet refusal, the parent unread, no door (status {alone.returncode})')
    check(alone.stderr == '', f'without a toolkit: nothing printed ({alone.stderr[-300:]!r})')


def shown_in_qt(main_window, files, first, second):
    viewer = open_viewer(main_window, 1, 'a.scr')
    rows = decode(first)
    at = dc.one_to_one(viewer, rows)
    check(at is not None, f'a screen shown 1:1 in the F3 viewer at {at}')
    if at is None:
        raise SystemExit('no screen shown: ' + open(os.path.join(dc.WORK, 'host.log'), errors='replace').read())
    dc.check_zoom_and_back(viewer, rows, at)
    dc.check_copy(viewer, first)
    dc.check_fit(viewer, rows, at)
    # Fitted, the picture has nothing to move: Right is the host's next file,
    # and Esc, which the viewer does not use, the host's close.
    keys(viewer, 'Right')
    check(wait_for('the next file in the viewer', lambda: xdotool('search', '--onlyvisible', '--name', r'b\.tap'), 15),
          'Right with nothing to move shows the next file')
    keys(viewer, 'Escape')
    wait_for('the viewer closed by Esc', lambda: not xdotool('search', '--onlyvisible', '--name', r'b\.tap'), 20)
    time.sleep(0.3)
    # The Qt door finds its settings beside itself, in the module's folder.
    check(os.path.exists(os.path.join(os.path.dirname(dc.MODULE), 'Mirel.cfg')), 'the settings saved beside the module')
    dc.check_quick_view(main_window, 1, rows, 2, decode(second), rows)
    dc.check_tape(main_window, 2, 'b.tap', decode(second), rows)
    dc.check_every_kind(main_window, files, 3)


def refused_in_qt(host, main_window, first):
    """The host's own viewer shows the file; the module stays quiet."""
    dc.keys(main_window, 'Home', 'Down', 'F3')
    viewer = dc.window('a.scr')
    xdotool('windowmove', '--sync', viewer, '0', '0')
    xdotool('windowsize', '--sync', viewer, '800', '600')
    check(wait_for('the module loaded by the host', lambda: mapped(host.pid, 'Mirel.wlx'), 20),
          'the host loaded the module for the file')
    time.sleep(1.0)
    check(host.poll() is None, 'the host is still running')
    check(xdotool('search', '--name', '^Mirel plugin$') == [], 'no box of the module')
    check(find(shot(), decode(first)) is None, "the module's picture is not shown")
    dc.close_viewer(viewer, 'a.scr')


def main():
    dc.MODULE, kind_files, dc.MIREL = (os.path.abspath(arg) for arg in sys.argv[1:4])
    dc.WORK = tempfile.mkdtemp(prefix='mirel-dcqt-')
    module_folder = os.path.join(dc.WORK, 'module')
    dc.MODULE = dc.install_module(dc.MODULE, module_folder)
    files = os.path.join(dc.WORK, 'files')
    os.mkdir(files)
    first, second = screen(1, True), screen(2, False)
    open(os.path.join(files, 'a.scr'), 'wb').write(first)
    open(os.path.join(files, 'b.tap'), 'wb').write(tap_code('one', second) + tap_code('two', first))
    subprocess.run([kind_files, files], check=True)
    without_a_host(files, os.path.join(files, 'a.scr'))

    qt_door = os.path.join(module_folder, 'Mirel-qt.so')
    # With the Qt door when it is built, then with it taken out.
    runs = ([True] if os.path.exists(qt_door) else []) + [False]
    xvfb = dc.start_display()
    try:
        for with_door in runs:
            if not with_door and os.path.exists(qt_door):
                os.remove(qt_door)
            dc.WORK = tempfile.mkdtemp(prefix='mirel-dcqt-run-', dir=dc.WORK)
            host, main_window, log = dc.start_host(HOST, files, quit_host)
            check(not mapped(host.pid, 'Mirel.wlx'), 'the module is not loaded before a file is viewed')
            if with_door:
                shown_in_qt(main_window, files, first, second)
                check(mapped(host.pid, 'Mirel-qt.so'), 'the Qt door is loaded')
            else:
                refused_in_qt(host, main_window, first)
            check(not mapped(host.pid, 'Mirel-gtk.so'), 'the GTK door is never loaded in the Qt host')
            dc.quit_and_read_log(host, main_window, log, SIGNS, quit_host)
    finally:
        dc.stop(xvfb)
    dc.finish_run()


if __name__ == '__main__':
    main()
