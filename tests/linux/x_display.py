"""An X display of a test's own and a picture looked for in a screenshot:
what the desktop viewers' tests (Eye of GNOME, Gwenview) share."""
import os
import subprocess
import time


def start_display(size='1024x768', asked=None):
    """An Xvfb on `asked`, else on a display number no one uses (it writes
    the number it took); the process and the display's name."""
    if asked:
        xvfb = subprocess.Popen(['Xvfb', asked, '-screen', '0', size + 'x24', '-nolisten', 'tcp'],
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        time.sleep(1)
        return xvfb, asked
    read, write = os.pipe()
    xvfb = subprocess.Popen(['Xvfb', '-displayfd', str(write), '-screen', '0', size + 'x24', '-nolisten', 'tcp'],
                            pass_fds=(write,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write)
    with os.fdopen(read) as numbers:
        return xvfb, ':' + numbers.readline().strip()


def where(shot, rows):
    """The top-left corner of the picture in the screenshot, or None."""
    width = shot.width
    data = shot.tobytes()
    lines = [data[y * width * 3:(y + 1) * width * 3] for y in range(shot.height)]
    for y in range(shot.height - len(rows) + 1):
        at = lines[y].find(rows[0])
        while at >= 0:
            if at % 3 == 0 and all(lines[y + i][at:at + len(r)] == r for i, r in enumerate(rows)):
                return at // 3, y
            at = lines[y].find(rows[0], at + 1)
    return None
