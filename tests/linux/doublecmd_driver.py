"""Drives Debian's Double Commander (either build) under an Xvfb of its own,
as a user would, and compares screenshots with pixels decoded here: the
helpers the real-host tests of the lister and the content module share.

A test sets MODULE (the module to register), MIREL (the command line that
draws the expected pixels), WORK (its scratch folder) and env (DISPLAY and
a private HOME) before it drives a host.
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
from zx_pictures import decode  # noqa: E402
from checks import check, failures, finish  # noqa: E402

MODULE = MIREL = WORK = None
DISPLAY = os.environ.get('MIREL_DC_DISPLAY', ':93')
env = dict(os.environ, DISPLAY=DISPLAY, HOME=tempfile.mkdtemp(prefix='mirel-dc-home-'))
# The files of one install of the lister: the module the host loads and the
# door of each toolkit it hands the views to.
INSTALLED = ('Mirel.wlx', 'Mirel-gtk.so', 'Mirel-qt.so')


def install_module(module, folder, doors=INSTALLED[1:]):
    """Copies the module and the doors built beside it (the GTK door at
    least) into a folder of their own: the settings saved beside them must
    not reach the next run (a run cut short would leave its zoom there).
    The module's path there."""
    os.makedirs(folder, exist_ok=True)
    built = os.path.dirname(os.path.abspath(module))
    if not os.path.exists(os.path.join(built, 'Mirel-gtk.so')):
        raise SystemExit(f'no Mirel-gtk.so beside {module}')
    for name in doors:
        if os.path.exists(os.path.join(built, name)):
            shutil.copy(os.path.join(built, name), folder)
    return shutil.copy(module, os.path.join(folder, 'Mirel.wlx'))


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


def start_display():
    """This test's Xvfb on its display, once it is there."""
    xvfb = subprocess.Popen(['Xvfb', DISPLAY, '-screen', '0', '1280x1024x24', '-nolisten', 'tcp'],
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    wait_for('the display', lambda: os.path.exists(f'/tmp/.X11-unix/X{DISPLAY[1:]}'), 20)
    return xvfb


def start_host(program, files, quit=None):
    """The host with a configuration of its own that lists the module, in
    the folder of files, its main window placed; the host, its window and
    its log."""
    config = os.path.join(WORK, 'config')
    os.mkdir(config)
    configure(config, program, quit)
    log = open(os.path.join(WORK, 'host.log'), 'w')
    host = subprocess.Popen([program, f'--config-dir={config}', files], env=env, stdout=log, stderr=log)
    main_window = window('Double Commander')
    xdotool('windowmove', '--sync', main_window, '0', '0')
    xdotool('windowsize', '--sync', main_window, '1200', '900')
    xdotool('mousemove', '--window', main_window, '300', '200', 'click', '1')
    return host, main_window, log


def one_to_one(viewer, rows):
    """Where the picture lies at 1:1 after the zoom-out key, pressed until
    it does (the host asks to fit pictures larger than the window, and the
    viewer's own zoom may make this one so), or None."""
    for _ in range(12):
        shown = find(shot(), rows)
        if shown:
            return shown
        keys(viewer, 'minus')
        time.sleep(0.3)
    return find(shot(), rows)


def check_zoom_and_back(viewer, rows, at):
    keys(viewer, 'plus')
    time.sleep(0.5)
    check(find(shot(), rows) is None, 'the zoom key changes the picture')
    keys(viewer, 'minus')
    check(wait_for('the screen at 1:1 again', lambda: find(shot(), rows), 10) == at,
          'the other zoom key brings it back to 1:1 in the same place')


def check_fit(viewer, rows, at):
    """A double click fits the picture to the window, about its centre."""
    centre = (at[0] + 128, at[1] + 96)
    xdotool('mousemove', str(centre[0]), str(centre[1]))
    xdotool('click', '--repeat', '2', '--delay', '80', '1')

    def fitted_now():
        found = find_fitted(shot(), rows, centre)
        return found if found and found[1] > 0.98 else None

    fitted = wait_for('the fitted picture', fitted_now, 15)
    check(fitted[0][3] > 192, f'a double click shows it fitted, enlarged about the same centre: {fitted}')


def check_quick_view(main_window, position, screen, tape_position, tape_first, tape_second):
    """Quick view (Ctrl+Q): the other panel shows the file under the cursor;
    the keys stay in the file list (its quick search takes '.') until the
    picture is clicked, then a tape's step key reaches the viewer."""
    keys(main_window, 'Home', *['Down'] * position, 'ctrl+q')
    # At the zoom the viewer saved last, fitted where it is larger than the panel.
    quick = wait_for('the quick view', lambda: find_scaled(shot(), screen), 60)
    check(quick[0] > 600, f'quick view shows the screen in the other panel: {quick}')
    keys(main_window, *['Down'] * (tape_position - position))
    tape = wait_for("the tape's first screen in quick view", lambda: find_scaled(shot(), tape_first), 30)
    xdotool('mousemove', str(tape[0] + tape[2] // 2), str(tape[1] + tape[3] // 2), 'click', '1')
    keys(main_window, 'period')
    check(wait_for("the tape's second screen in quick view", lambda: find_scaled(shot(), tape_second), 10) is not None,
          'after a click on the picture, the step key reaches the quick view')
    # Back to the file list to close quick view.
    xdotool('mousemove', '--window', main_window, '300', '200', 'click', '1')
    keys(main_window, 'ctrl+q')
    time.sleep(1.0)


def check_tape(main_window, position, name, first, second):
    viewer = open_viewer(main_window, position, name)
    check(wait_for("the tape's first screen", lambda: find(shot(), first)) is not None, "a tape's first screen shown")
    keys(viewer, 'period')
    check(wait_for("the tape's second screen", lambda: find(shot(), second), 10) is not None,
          "the step key shows the tape's second screen")
    close_viewer(viewer, name)


# The key that closes the F3 viewer: Esc, or in the Qt build's test the
# host's other close key, Q.
CLOSE_KEY = 'Escape'


# Writes the clipboard's image as a PNG, through Qt's X clipboard; status 3
# when the clipboard holds none.
CLIPBOARD_IMAGE = '''
import sys
from PyQt5.QtWidgets import QApplication
application = QApplication(['clipboard'])
image = application.clipboard().image()
sys.exit(3 if image.isNull() or not image.save(sys.argv[1], 'PNG') else 0)
'''


def clipboard_rows():
    """The rows of RGB pixels of the image on the clipboard, or None."""
    png = os.path.join(WORK, 'clipboard.png')
    read = subprocess.run(['/usr/bin/python3', '-c', CLIPBOARD_IMAGE, png], env=dict(env, QT_QPA_PLATFORM='xcb'),
                          capture_output=True, timeout=30)
    if read.returncode != 0:
        return None
    image = Image.open(png).convert('RGB')
    width, height = image.size
    data = image.tobytes()
    return [data[y * width * 3:(y + 1) * width * 3] for y in range(height)]


def check_copy(viewer, screen_bytes):
    """Ctrl+C, the host's copy command in F3, reaches the viewer: the picture
    as shown (either flash phase), not zoomed, is on the clipboard."""
    keys(viewer, 'ctrl+c')
    phases = (decode(screen_bytes), decode(screen_bytes, second_phase=True))
    copied = wait_for('the picture on the clipboard', lambda: clipboard_rows() in phases, 15)
    check(copied, 'Ctrl+C in the viewer puts the picture on the clipboard')


def close_viewer(viewer, name):
    keys(viewer, CLOSE_KEY)
    pattern = name.replace('.', '\\.').replace('$', '\\$')
    wait_for(f'the viewer of {name} closed', lambda: not xdotool('search', '--onlyvisible', '--name', pattern), 20)
    time.sleep(0.3)


def check_every_kind(main_window, files, first_position):
    """Every kind the module shows (the files KIND_FILES wrote, named k...),
    each at 1:1 after the zoom-out keys, as the command line draws it."""
    kinds = sorted(name for name in os.listdir(files) if name.startswith('k'))
    check(len(kinds) > 30, f'{len(kinds)} files of every kind')
    for position, name in enumerate(kinds, start=first_position):
        viewer = open_viewer(main_window, position, name)
        shown = one_to_one(viewer, drawn(os.path.join(files, name)))
        check(shown is not None, f'{name} ({os.path.getsize(os.path.join(files, name))} bytes) shown at {shown}')
        close_viewer(viewer, name)
