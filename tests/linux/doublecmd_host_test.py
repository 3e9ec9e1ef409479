#!/usr/bin/env python3
"""Mirel inside Debian's Double Commander (GTK2), driven as a user would.

The module's folder as users install it (Mirel.wlx and the doors beside
it) is registered with its detect string in a throw-away configuration;
the host starts under its own Xvfb in a folder of screens written here. The
F3 viewer must show each picture exactly as decoded here (pixels of a
screenshot): 1:1, zoomed by its keys, moved by Home, End, a drag, Up and
Down, and Shift with the Left and Right the host keeps (the keypad's keys
too), fitted by a double click; quick view must show it too, and take a
tape's step key once the picture is clicked; a tape's second screen is
reached by its key; a file of every kind the module shows (written by
KIND_FILES) must be shown as the command line draws it; the settings are
saved beside the module; and the host must close the viewer and quit
without a crash or a stray timer's message. Every wait is for something
to appear, and bounded.

    doublecmd_host_test.py MODULE KIND_FILES MIREL   (MODULE: Mirel.wlx, the doors
    beside it; MIREL_DC_DISPLAY: the display, :93)
"""
import os
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..'))
import doublecmd_driver as dc  # noqa: E402
from doublecmd_driver import find, find_bytes, keys, open_viewer, segment, shot, wait_for, xdotool  # noqa: E402
from zx_pictures import decode, screen, tap_code  # noqa: E402
from checks import check  # noqa: E402


def main():
    dc.MODULE, KIND_FILES, dc.MIREL = (os.path.abspath(arg) for arg in sys.argv[1:4])
    dc.WORK = tempfile.mkdtemp(prefix='mirel-dc-')
    module_folder = os.path.join(dc.WORK, 'module')
    dc.MODULE = dc.install_module(dc.MODULE, module_folder)
    files = os.path.join(dc.WORK, 'files')
    os.mkdir(files)
    first, second = screen(1, True), screen(2, False)
    open(os.path.join(files, 'a.scr'), 'wb').write(first)
    open(os.path.join(files, 'b.tap'), 'wb').write(tap_code('one', second) + tap_code('two', first))
    subprocess.run([KIND_FILES, files], check=True)
    xvfb = dc.start_display()
    try:
        host, main_window, log = dc.start_host('doublecmd', files)
        viewer = open_viewer(main_window, 1, 'a.scr')
        rows = decode(first)
        # The viewer's zoom (3x) makes this one larger than the window.
        at = dc.one_to_one(viewer, rows)
        check(at is not None, f'a screen shown 1:1 in the F3 viewer at {at}')
        if at is None:
            raise SystemExit('no screen shown: ' + open(os.path.join(dc.WORK, 'host.log'), errors='replace').read())
        dc.check_zoom_and_back(viewer, rows, at)
        dc.check_copy(viewer, first)

        # Quarter steps up to 4:1, larger than the window: Home shows the top
        # left corner at the window's, a drag moves it with the pointer, End
        # shows the bottom right corner at the window's. (The host keeps the
        # arrow keys for its own use in this viewer.) The runs looked for lie in
        # cells that do not flash (cells 1-6 of the top row, 28-31 of the last).
        keys(viewer, *['plus'] * 12)
        top_left, bottom_right = segment(rows[0], 8, 48, 4), segment(rows[191], 224, 32, 4)

        def shown_at(run, x):
            return lambda: [p for p in find_bytes(shot(), run) if p[0] == x]

        keys(viewer, 'Home')
        home = wait_for('the top left corner', shown_at(top_left, 32), 10)
        check(True, f'Home: the top left corner at the window\'s left edge, {home[0]}')
        xdotool('mousemove', '400', '300', 'mousedown', '1')
        for x in (390, 380, 368):
            xdotool('mousemove', str(x), '300')
            time.sleep(0.1)
        xdotool('mouseup', '1')
        moved = wait_for('the picture dragged 32 pixels left', shown_at(top_left, 0), 10)
        check(moved[0][1] == home[0][1], f'a drag moves the picture with the pointer, {moved[0]}')
        # The host keeps Left and Right (and the keypad's) for its previous
        # and next file; with Shift they reach the viewer. Up and Down, the
        # keypad's too, reach it as they are.
        keys(viewer, 'shift+Left')
        back = wait_for('the picture moved back by Shift+Left', shown_at(top_left, 32), 10)
        check(back[0][1] == home[0][1], f'Shift+Left shows what lies left, {back[0]}')
        keys(viewer, 'shift+Right')
        check(wait_for('the picture moved on by Shift+Right', shown_at(top_left, 0), 10)[0] == moved[0],
              'Shift+Right shows what lies right, in the same viewer')
        keys(viewer, 'shift+Left')
        wait_for('the top left corner again', shown_at(top_left, 32), 10)
        home_row = lambda: [p for p in shown_at(top_left, 32)() if p[1] == home[0][1]]
        for down, up in (('Down', 'Up'), ('KP_Down', 'KP_Up')):
            keys(viewer, down)
            check(wait_for(f'the top row gone up by {down}', lambda: not home_row(), 10),
                  f'{down} shows what lies below')
            keys(viewer, up)
            check(wait_for(f'the top row back by {up}', home_row, 10) is not None, f'{up} shows what lies above')
        keys(viewer, 'End')
        end = wait_for('the bottom right corner', shown_at(bottom_right, 800 - 128), 10)
        check(end[0][1] > home[0][1] + 192, f'End: the bottom right corner at the window\'s right edge, {end[0]}')
        keys(viewer, 'KP_Home')
        check(wait_for("the keypad's Home", shown_at(top_left, 32), 10)[0] == home[0], "the keypad's Home as Home")
        keys(viewer, 'KP_End')
        check(wait_for("the keypad's End", shown_at(bottom_right, 800 - 128), 10)[0] == end[0], "the keypad's End as End")
        keys(viewer, *['minus'] * 12)
        check(wait_for('the screen at 1:1 after the pan', lambda: find(shot(), rows), 10) == at,
              'back at 1:1 in the middle')
        dc.check_fit(viewer, rows, at)
        keys(viewer, 'Escape')
        time.sleep(1.0)  # a flash timer left behind would fire into a freed record now
        # The door saves the viewer's settings beside itself, in the module's folder.
        check(os.path.exists(os.path.join(module_folder, 'Mirel.cfg')), "the settings saved beside the module")

        dc.check_quick_view(main_window, 1, rows, 2, decode(second), rows)
        dc.check_tape(main_window, 2, 'b.tap', decode(second), rows)
        dc.check_every_kind(main_window, files, 3)
        dc.quit_and_read_log(host, main_window, log,
                             ('CRITICAL', 'Segmentation', 'was not found when attempting to remove', 'Mirel:'))
    finally:
        dc.stop(xvfb)
    dc.finish_run()


if __name__ == '__main__':
    main()
