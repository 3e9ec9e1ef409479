#!/usr/bin/env python3
"""Mirel.wlx inside Debian's Double Commander (GTK2), driven as a user would.

A throw-away configuration registers the module with its own detect string;
the host starts under its own Xvfb in a folder of screens written here. The
F3 viewer must show each picture exactly as decoded here (pixels of a
screenshot): 1:1, zoomed by its keys, moved by Home, End, a drag, Up and
Down, and Shift with the Left and Right the host keeps (the keypad's keys
too), fitted by a double click; quick view must show it too, and take a
tape's step key once the picture is clicked; a tape's second screen is
reached by its key; a file of every kind the module shows (written by
KIND_FILES) must be shown as the command line draws it; and the host must
close the viewer and quit without a crash or a stray timer's message.
Every wait is for something to appear, and bounded.

    doublecmd_host_test.py MODULE KIND_FILES MIREL   (MIREL_DC_DISPLAY: the display, :93)
"""
import ctypes
import os
import random
import shutil
import subprocess
import sys
import tempfile
import time
from xml.sax.saxutils import escape

from PIL import Image

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..'))
from zx_pictures import decode, screen, tap_code  # noqa: E402
from checks import check, failures, finish  # noqa: E402

MODULE = os.path.abspath(sys.argv[1])
# The Qt build's test imports this file for its helpers, with the module alone.
KIND_FILES, MIREL = (os.path.abspath(arg) for arg in sys.argv[2:4]) if len(sys.argv) > 3 else (None, None)
DISPLAY = os.environ.get('MIREL_DC_DISPLAY', ':93')
env = dict(os.environ, DISPLAY=DISPLAY, HOME=tempfile.mkdtemp(prefix='mirel-dc-home-'))


def find(image, rows):
    """Where the picture lies whole in the image, or None."""
    width, height = image.size
    data = image.convert('RGB').tobytes()
    stride = width * 3
    for y in range(height - len(rows) + 1):
        line = data[y * stride:(y + 1) * stride]
        at = line.find(rows[0])
        while at >= 0:
            if at % 3 == 0 and all(data[(y + k) * stride + at:(y + k) * stride + at + len(rows[k])] == rows[k]
                                   for k in range(1, len(rows))):
                return at // 3, y
            at = line.find(rows[0], at + 1)
    return None


def pixels(image):
    width, _ = image.size
    data = image.convert('RGB').tobytes()
    return lambda x, y: data[(y * width + x) * 3:(y * width + x) * 3 + 3]


def scaled_match(at, rows, x, y, width, height, points):
    """The share of `points` (fractions of the picture) where the picture scaled to
    width x height at (x, y), sampled at pixel centres, shows what the image does."""
    same = 0
    for fx, fy in points:
        i, k = int(fx * width), int(fy * height)
        sx, sy = min(255, int((i + 0.5) * 256 / width)), min(191, int((k + 0.5) * 192 / height))
        same += at(x + i, y + k) == rows[sy][3 * sx:3 * sx + 3]
    return same / len(points)


def find_fitted(image, rows, centre):
    """The fitted picture about the centre the 1:1 one had: its place and
    size, and how much of it matches, trying every size of its shape."""
    at = pixels(image)
    rng = random.Random(7)
    probe = [(rng.random(), rng.random()) for _ in range(60)]
    best = (0, None)
    width_limit, height_limit = image.size
    for height in range(193, 1000):
        for width in {256 * height // 192, 256 * height // 192 + 1}:
            for dx in (-1, 0, 1):
                for dy in (-1, 0, 1):
                    x, y = (2 * centre[0] - width) // 2 + dx, (2 * centre[1] - height) // 2 + dy
                    if x < 0 or y < 0 or x + width > width_limit or y + height > height_limit:
                        continue
                    share = scaled_match(at, rows, x, y, width, height, probe)
                    if share > best[0]:
                        best = (share, (x, y, width, height))
    if best[1] is None:
        return None
    whole = [((i + 0.5) / 64, (k + 0.5) / 48) for i in range(64) for k in range(48)]
    return best[1], scaled_match(at, rows, *best[1], whole)


def find_scaled(image, rows):
    """The picture scaled to any width (its shape kept, sampled at pixel
    centres), whole in the image: its place and size, or None."""
    width, height = image.size
    data = image.convert('RGB').tobytes()
    stride = width * 3
    lines = [data[y * stride:(y + 1) * stride] for y in range(height)]
    for shown in range(width, 255, -1):
        tall = 192 * shown // 256
        first = b''.join(rows[0][3 * (int((i + 0.5) * 256 / shown)):3 * (int((i + 0.5) * 256 / shown)) + 3]
                         for i in range(shown))
        for y in range(height - tall + 1):
            at = lines[y].find(first)
            if at >= 0 and at % 3 == 0:
                x = at // 3
                share = scaled_match(pixels(image), rows, x, y, shown, tall,
                                     [((i + 0.5) / 32, (k + 0.5) / 24) for i in range(32) for k in range(24)])
                if share > 0.98:
                    return x, y, shown, tall
    return None


def segment(row, first, count, scale):
    """Pixels first..first+count of a row, each `scale` times."""
    return b''.join(row[3 * i:3 * i + 3] * scale for i in range(first, first + count))


def find_bytes(image, wanted):
    """Every place where the run of pixels lies in the image."""
    width, height = image.size
    data = image.convert('RGB').tobytes()
    found = []
    for y in range(height):
        line = data[y * width * 3:(y + 1) * width * 3]
        at = line.find(wanted)
        while at >= 0:
            if at % 3 == 0:
                found.append((at // 3, y))
            at = line.find(wanted, at + 1)
    return found


def drawn(path):
    """The rows of RGB pixels `mirel convert` draws for the file's first picture."""
    png = os.path.join(WORK, 'drawn.png')
    subprocess.run([MIREL, 'convert', path, '-o', png, '--force'], check=True, capture_output=True, timeout=30)
    image = Image.open(png).convert('RGB')
    width, height = image.size
    data = image.tobytes()
    return [data[y * width * 3:(y + 1) * width * 3] for y in range(height)]


def xdotool(*args):
    return subprocess.run(['xdotool', *args], env=env, capture_output=True, text=True, timeout=20).stdout.split()


def wait_for(what, probe, seconds=30):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        found = probe()
        if found:
            return found
        time.sleep(0.2)
    raise SystemExit(f'gave up waiting for {what} after {seconds} s')


def window(name):
    return wait_for(f'a window named {name!r}', lambda: xdotool('search', '--onlyvisible', '--name', name), 60)[0]


def shot():
    path = os.path.join(WORK, 'shot.png')
    subprocess.run(['import', '-window', 'root', path], env=env, check=True, timeout=30)
    return Image.open(path)


def keys(target, *names):
    # Xvfb has no window manager: the focus is given by hand, and keys go to it.
    xdotool('windowfocus', '--sync', target)
    for name in names:
        xdotool('key', name)
        time.sleep(0.15)


def detect_string():
    module = ctypes.CDLL(MODULE)
    buffer = ctypes.create_string_buffer(2048)
    module.ListGetDetectString(buffer, 2048)
    return buffer.value.decode()


def configure(config, program='doublecmd', quit=None):
    """The host's own configuration, made by one start and quit (by `quit`,
    the host's way out), with the module added."""
    first = subprocess.Popen([program, f'--config-dir={config}', WORK], env=env, stdout=subprocess.DEVNULL,
                             stderr=subprocess.DEVNULL)
    (quit or quit_host)(first, window('Double Commander'))
    path = os.path.join(config, 'doublecmd.xml')
    text = open(path, encoding='utf-8').read()
    entry = (f'<WlxPlugins><WlxPlugin Enabled="True"><Name>Mirel</Name><Path>{escape(MODULE)}</Path>'
             f'<DetectString>{escape(detect_string())}</DetectString></WlxPlugin></WlxPlugins>')
    if '<WlxPlugins/>' not in text:
        raise SystemExit('the host wrote no empty lister plug-in list')
    open(path, 'w', encoding='utf-8').write(text.replace('<WlxPlugins/>', entry))


def quit_host(host, main):
    """Alt+X until the host has quit (a busy host may not have taken the
    focus or the key yet); its exit status."""
    for _ in range(6):
        xdotool('mousemove', '--window', main, '300', '200', 'click', '1')
        keys(main, 'alt+x')
        try:
            return host.wait(timeout=10)
        except subprocess.TimeoutExpired:
            pass
    raise SystemExit('the host did not quit')


def open_viewer(main, position, name):
    keys(main, 'Home', *['Down'] * position, 'F3')
    viewer = window(name.replace('.', '\\.').replace('$', '\\$'))
    # Without a window manager the host's own placement may leave it partly off the screen.
    xdotool('windowmove', '--sync', viewer, '0', '0')
    xdotool('windowsize', '--sync', viewer, '800', '600')
    return viewer


def quit_and_read_log(host, main_window, log, signs, quit=None):
    """Quits the host (by `quit`, its way out) and checks that it ended
    cleanly and printed none of `signs`."""
    code = (quit or quit_host)(host, main_window)
    log.close()
    text = open(os.path.join(WORK, 'host.log'), errors='replace').read()
    check(code == 0, f'the host quits cleanly (status {code})')
    for sign in signs:
        check(sign not in text, f'no {sign!r} in what the host printed')


def stop(xvfb):
    """The host, if it is still there, and its display."""
    subprocess.run(['pkill', '-f', f'doublecmd --config-dir={WORK}'])
    xvfb.terminate()
    xvfb.wait(timeout=20)


def finish_run():
    """The summary, with the host's last words when a check failed."""
    if failures:
        finish('; the host printed:\n' + open(os.path.join(WORK, 'host.log'), errors='replace').read()[-3000:])
    shutil.rmtree(WORK, ignore_errors=True)


def main():
    global WORK, MODULE
    WORK = tempfile.mkdtemp(prefix='mirel-dc-')
    # A copy of its own: the settings it saves beside itself must not reach
    # the next run (a run cut short would leave its zoom there).
    os.mkdir(os.path.join(WORK, 'module'))
    MODULE = shutil.copy(MODULE, os.path.join(WORK, 'module'))
    files = os.path.join(WORK, 'files')
    os.mkdir(files)
    first, second = screen(1, True), screen(2, False)
    open(os.path.join(files, 'a.scr'), 'wb').write(first)
    open(os.path.join(files, 'b.tap'), 'wb').write(tap_code('one', second) + tap_code('two', first))
    subprocess.run([KIND_FILES, files], check=True)
    kinds = sorted(name for name in os.listdir(files) if name.startswith('k'))
    xvfb = subprocess.Popen(['Xvfb', DISPLAY, '-screen', '0', '1280x1024x24', '-nolisten', 'tcp'],
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        wait_for('the display', lambda: os.path.exists(f'/tmp/.X11-unix/X{DISPLAY[1:]}'), 20)
        config = os.path.join(WORK, 'config')
        os.mkdir(config)
        configure(config)
        log = open(os.path.join(WORK, 'host.log'), 'w')
        host = subprocess.Popen(['doublecmd', f'--config-dir={config}', files], env=env, stdout=log, stderr=log)
        main_window = window('Double Commander')
        xdotool('windowmove', '--sync', main_window, '0', '0')
        xdotool('windowsize', '--sync', main_window, '1200', '900')
        xdotool('mousemove', '--window', main_window, '300', '200', 'click', '1')

        viewer = open_viewer(main_window, 1, 'a.scr')
        rows = decode(first)
        # The host asks to fit pictures larger than the window, and the
        # viewer's zoom (3x) makes this one so: zoomed out step by step, it
        # reaches 1:1.
        for _ in range(12):
            if find(shot(), rows):
                break
            keys(viewer, 'minus')
            time.sleep(0.3)
        at = wait_for('the screen at 1:1', lambda: find(shot(), rows), 10)
        check(True, f'a screen shown 1:1 in the F3 viewer at {at}')
        keys(viewer, 'plus')
        time.sleep(0.5)
        check(find(shot(), rows) is None, 'the zoom key changes the picture')
        keys(viewer, 'minus')
        check(wait_for('the screen at 1:1 again', lambda: find(shot(), rows), 10) == at,
              'the other zoom key brings it back to 1:1 in the same place')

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
        centre = (at[0] + 128, at[1] + 96)
        # A double click fits the picture to the window.
        xdotool('mousemove', str(centre[0]), str(centre[1]))
        xdotool('click', '--repeat', '2', '--delay', '80', '1')
        tries = []

        def fitted_now():
            tries.append(find_fitted(shot(), rows, centre))
            return tries[-1] if tries[-1] and tries[-1][1] > 0.98 else None

        fitted = wait_for('the fitted picture', fitted_now, 15)
        check(fitted[0][3] > 192, f'a double click shows it fitted, enlarged about the same centre: {fitted}')
        keys(viewer, 'Escape')
        time.sleep(1.0)  # a flash timer left behind would fire into a freed record now

        # Quick view (Ctrl+Q): the other panel shows the file under the cursor.
        keys(main_window, 'Home', 'Down', 'ctrl+q')
        # At the zoom the viewer saved last (1:1 now), fitted where it is larger than the panel.
        quick = wait_for('the quick view', lambda: find_scaled(shot(), rows), 60)
        check(quick[0] > 600, f'quick view shows the screen in the other panel: {quick}')
        # The keys stay in the file list (its quick search takes '.') until
        # the picture is clicked; then a tape's step key reaches the viewer.
        keys(main_window, 'Down')
        tape = wait_for("the tape's first screen in quick view", lambda: find_scaled(shot(), decode(second)), 30)
        xdotool('mousemove', str(tape[0] + tape[2] // 2), str(tape[1] + tape[3] // 2), 'click', '1')
        keys(main_window, 'period')
        check(wait_for("the tape's second screen in quick view", lambda: find_scaled(shot(), rows), 10) is not None,
              "after a click on the picture, the step key reaches the quick view")
        keys(main_window, 'ctrl+q')
        time.sleep(1.0)

        viewer = open_viewer(main_window, 2, 'b.tap')
        check(wait_for("the tape's first screen", lambda: find(shot(), decode(second))) is not None,
              "a tape's first screen shown")
        keys(viewer, 'period')
        check(wait_for("the tape's second screen", lambda: find(shot(), rows), 10) is not None,
              "the step key shows the tape's second screen")
        keys(viewer, 'Escape')
        time.sleep(0.5)

        # Every kind, each at 1:1 after the zoom-out keys, as the command line draws it.
        for position, name in enumerate(kinds, start=3):
            rows = drawn(os.path.join(files, name))
            viewer = open_viewer(main_window, position, name)
            shown = None
            for _ in range(12):
                shown = find(shot(), rows)
                if shown:
                    break
                keys(viewer, 'minus')
                time.sleep(0.3)
            check(shown is not None, f'{name} ({os.path.getsize(os.path.join(files, name))} bytes) shown at {shown}')
            keys(viewer, 'Escape')
            time.sleep(0.5)

        quit_and_read_log(host, main_window, log, ('CRITICAL', 'Segmentation', 'was not found when attempting to remove'))
    finally:
        stop(xvfb)
    finish_run()


if __name__ == '__main__':
    main()
