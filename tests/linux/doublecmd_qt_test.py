#!/usr/bin/env python3
"""Mirel.wlx (a GTK2 module) inside Debian's Qt build of Double Commander.

That host loads the module too and hands it a QWidget. The module must see
from the process that it does not run GTK and refuse quietly: no box, no
crash, no GTK message, and the host's own viewer shows the file. First the
same without any host: a process that never started GTK, and a parent
pointer that may not be read.

    doublecmd_qt_test.py MODULE   (MIREL_DC_QT: the Qt build's program,
    /opt/doublecmd-qt/doublecmd, unpacked by tools/setup.sh;
    MIREL_DC_QT_DISPLAY: the display, :95)
"""
import os
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..'))
import doublecmd_host_test as dc  # noqa: E402  (its helpers drive the host's windows)
from zx_pictures import decode, screen  # noqa: E402
from checks import check  # noqa: E402

MODULE = os.path.abspath(sys.argv[1])
HOST = os.environ.get('MIREL_DC_QT', '/opt/doublecmd-qt/doublecmd')
DISPLAY = os.environ.get('MIREL_DC_QT_DISPLAY', ':95')

# Run with no display and no GTK started: ListLoad on a picture with a
# parent at an address that may not be read answers null and reads nothing.
WITHOUT_GTK = '''
import ctypes, sys
module = ctypes.CDLL(sys.argv[1])
module.ListLoad.restype = ctypes.c_void_p
module.ListLoad.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
sys.exit(0 if module.ListLoad(16, sys.argv[2].encode(), 2) is None else 3)
'''


def quit_host(host, main):
    """A click on the host's Exit button, the last of its bottom row (this
    build takes no Alt+X from xdotool), until it has quit; its exit status."""
    for _ in range(6):
        width, height = dc.xdotool('getwindowgeometry', '--shell', main)[3:5]
        dc.xdotool('mousemove', '--window', main, str(int(width.split('=')[1]) - 40),
                   str(int(height.split('=')[1]) - 10), 'click', '1')
        try:
            return host.wait(timeout=10)
        except subprocess.TimeoutExpired:
            pass
    raise SystemExit('the host did not quit')


def module_mapped(pid):
    with open(f'/proc/{pid}/maps') as maps:
        return any(line.rstrip().endswith(MODULE) for line in maps)


def main():
    dc.WORK = tempfile.mkdtemp(prefix='mirel-dcqt-')
    dc.env = dict(os.environ, DISPLAY=DISPLAY, HOME=tempfile.mkdtemp(prefix='mirel-dcqt-home-'))
    files = os.path.join(dc.WORK, 'files')
    os.mkdir(files)
    picture = screen(1, True)
    path = os.path.join(files, 'a.scr')
    open(path, 'wb').write(picture)

    alone = subprocess.run([sys.executable, '-c', WITHOUT_GTK, MODULE, path], capture_output=True, text=True,
                           timeout=60, env={k: v for k, v in os.environ.items() if k != 'DISPLAY'})
    check(alone.returncode == 0, f'without GTK started: a quiet refusal, the parent unread (status {alone.returncode})')
    check(alone.stderr == '', f'without GTK started: nothing printed ({alone.stderr[-300:]!r})')

    xvfb = subprocess.Popen(['Xvfb', DISPLAY, '-screen', '0', '1280x1024x24', '-nolisten', 'tcp'],
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        dc.wait_for('the display', lambda: os.path.exists(f'/tmp/.X11-unix/X{DISPLAY[1:]}'), 20)
        config = os.path.join(dc.WORK, 'config')
        os.mkdir(config)
        dc.configure(config, HOST, quit_host)
        log = open(os.path.join(dc.WORK, 'host.log'), 'w')
        host = subprocess.Popen([HOST, f'--config-dir={config}', files], env=dc.env, stdout=log, stderr=log)
        main_window = dc.window('Double Commander')
        dc.xdotool('windowmove', '--sync', main_window, '0', '0')
        dc.xdotool('windowsize', '--sync', main_window, '1200', '900')
        dc.xdotool('mousemove', '--window', main_window, '300', '200', 'click', '1')
        check(not module_mapped(host.pid), 'the module is not loaded before a file is viewed')

        dc.keys(main_window, 'Home', 'Down', 'F3')
        viewer = dc.window('a.scr')
        dc.xdotool('windowmove', '--sync', viewer, '0', '0')
        dc.xdotool('windowsize', '--sync', viewer, '800', '600')
        check(dc.wait_for('the module loaded by the host', lambda: module_mapped(host.pid), 20),
              'the host loaded the module for the file')
        time.sleep(1.0)
        check(host.poll() is None, 'the host is still running')
        check(dc.xdotool('search', '--name', '^Mirel plugin$') == [], 'no box of the module')
        check(dc.find(dc.shot(), decode(picture)) is None, "the module's picture is not shown")
        dc.keys(viewer, 'Escape')
        dc.wait_for('the viewer closed', lambda: not dc.xdotool('search', '--onlyvisible', '--name', 'a.scr'), 20)
        check(True, "the host's own viewer showed the file and closed")

        dc.quit_and_read_log(host, main_window, log, ('Gtk-', 'GLib-', 'GdkPixbuf', 'Segmentation', 'Mirel'),
                             quit_host)
    finally:
        dc.stop(xvfb)
    dc.finish_run()


if __name__ == '__main__':
    main()
