#!/usr/bin/python3
"""The commands the README and the user guide show, run as a newcomer would
run them in a clean clone (the files git tracks, with the programs of this
build where `tools/build.sh linux` puts them), in a home of its own:

- every `mirel` example in a code block, on files the test makes under the
  names the example gives (status 0, and its output there);
- `tools/install-linux.sh` as the blocks show it (`sudo ... --system` into a
  DESTDIR tree: a test must not change the machine it runs on);
- the guide's synopsis of the command line, which must be `mirel --help`'s;
- every other tool named (`bash tools/run.sh`, `tools/build.sh linux`...),
  which needs a display, Wine or many minutes: the script must be in the
  clone and know every option and word it is given;
- a program of a build (`build/native/mirel_tests --gtest_filter=...`) and
  `ctest --test-dir build/... -R ...`: a configuration `tools/build.sh`
  makes, a program the build defines, test suites and entries that exist;
- TESTING.md's table lists every ctest entry the build defines, once;
- any other command in a block fails: a block of a file's text (a settings
  section) says its language (```ini).

    doc_commands_test.py SOURCE_DIR BUILD_DIR
"""
import os
import re
import shlex
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, '..'))
sys.path.insert(0, os.path.join(HERE, '..', '..', 'tools', 'samples'))
from checks import check, finish  # noqa: E402
import make_samples  # noqa: E402

SOURCE, BUILD = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
DOCS = ['README.md', 'docs/USER-GUIDE.md']  # their examples must include commands this test runs
MORE_DOCS = ['docs/ARCHITECTURE.md', 'docs/TESTING.md', 'docs/BENCHMARKS.md']
# The options of `mirel` that take a value: the word after one is no file.
VALUE_OPTIONS = {'-o', '-s', '--size', '--screen', '--config', '--palette', '--border', '--border-colour', '--scale',
                 '--multicolour', '--png-level', '-j', '--jobs', '--files-from'}


def tracked_files():
    listed = subprocess.run(['git', '-C', SOURCE, 'ls-files', '-z'], capture_output=True)
    if listed.returncode == 0 and listed.stdout:
        return [p for p in listed.stdout.decode().split('\0') if p]
    # A copy without git (a planted fault's scratch tree): all but the builds.
    found = []
    for folder, dirs, files in os.walk(SOURCE):
        dirs[:] = [d for d in dirs if os.path.relpath(os.path.join(folder, d), SOURCE) not in ('build', '.git')]
        found += [os.path.relpath(os.path.join(folder, f), SOURCE) for f in files]
    return found


def make_clone(into):
    for path in tracked_files():
        target = os.path.join(into, path)
        os.makedirs(os.path.dirname(target), exist_ok=True)
        shutil.copy2(os.path.join(SOURCE, path), target)
    os.makedirs(os.path.join(into, 'build'))
    os.symlink(BUILD, os.path.join(into, 'build', 'linux'))


def commands(text):
    """(line, command, block) of every line of every fenced block of
    commands (one with no language or a shell's), its comment cut off; a
    line that starts with `[` continues the one before (a synopsis)."""
    found, block, blocks, shell = [], None, 0, True
    for number, line in enumerate(text.splitlines(), 1):
        if line.lstrip().startswith('```'):
            blocks += 1
            block = blocks if block is None else None
            shell = line.strip()[3:] in ('', 'sh', 'bash', 'console')
            continue
        if block is None or not shell:
            continue
        words = line.split('#', 1)[0].strip() if not line.lstrip().startswith('[') else line.strip()
        if not words:
            continue
        if words.startswith('[') and found and found[-1][2] == block:
            found[-1] = (found[-1][0], found[-1][1] + ' ' + words, block)
        else:
            found.append((number, words, block))
    return found


def inline_tools(text):
    """The inline spans that name a tool of the tree, as `bash tools/x.sh ...`."""
    return re.findall(r'`((?:bash |sudo )?tools/[^`]+)`', text)


def is_synopsis(words):
    return any(re.search(r'[\[|]|\.\.\.|^[A-Z][A-Z.]+$', w) for w in words)


def fixture(name):
    """A file or folder for an example to read, by the kind its name says."""
    if name.endswith('/') or '.' not in os.path.basename(name):
        os.makedirs(name)
        for seed in (1, 2):
            open(os.path.join(name, f'screen{seed}.scr'), 'wb').write(make_samples.standard_screen(seed))
        return
    os.makedirs(os.path.dirname(name) or '.', exist_ok=True)
    kinds = {'.scr': lambda: make_samples.standard_screen(3), '.tap': lambda: make_samples.tap_tape() * 2,
             '.tzx': make_samples.tzx_tape, '.z80': lambda: make_samples.z80_snapshot(3),
             '.sna': make_samples.snapshot, '.szx': make_samples.szx_snapshot,
             '.cfg': lambda: open(os.path.join(SOURCE, 'dist', 'Mirel.cfg.sample'), 'rb').read()}
    make = kinds.get(os.path.splitext(name)[1].lower())
    check(make is not None, f'the test can make a file like {name}')
    if make:
        open(name, 'wb').write(make())


SIGNATURES = {'.png': b'\x89PNG\r\n\x1a\n', '.bmp': b'BM'}


def check_output(name, place):
    """An output named as a folder (a trailing / or no extension) is one; a
    file's name is its type."""
    if name.endswith('/') or '.' not in os.path.basename(name):
        check(os.path.isdir(name), f'{place} made the folder {name}')
        return
    signature = SIGNATURES.get(os.path.splitext(name)[1].lower())
    check(signature is not None, f'{place}: the test knows the type of {name}')
    check(os.path.isfile(name) and open(name, 'rb').read(len(signature or b'')) == signature,
          f'{place} made {name}, a file of its type')


def run_mirel(where, words, place, comment=''):
    """One example, in a folder of its own holding the files it names; the
    files and folders its comment names (`png/screens/`, `X.tap-1.png`) are
    there after it."""
    folder = tempfile.mkdtemp(dir=where)
    subcommand, rest = (words[1] if len(words) > 1 else ''), words[2:]
    inputs, outputs, i = [], [], 0
    while i < len(rest):
        if rest[i] in VALUE_OPTIONS:
            if rest[i] == '-o':
                outputs.append(rest[i + 1])
            elif rest[i] == '--config':
                inputs.append(rest[i + 1])
            i += 2
            continue
        if not rest[i].startswith('-'):
            (outputs if subcommand == 'thumbnail' and inputs else inputs).append(rest[i])
        i += 1
    os.chdir(folder)
    for name in inputs:
        fixture(name)
    done = subprocess.run(words, capture_output=True, text=True)
    said = '' if done.returncode == 0 else f' (got {done.returncode}: {done.stderr.strip()[:300]})'
    check(done.returncode == 0, f'{place}: {shlex.join(words)} ends with status 0{said}')
    for name in outputs:
        check_output(name, f'{place}: {shlex.join(words)}')
    if subcommand == 'convert':
        check(' -> ' in done.stdout, f'{place}: {shlex.join(words)} says what it wrote')
    for name in re.findall(r'[\w.-]*/[\w./-]*|[\w.-]+\.(?:png|bmp)\b', comment):
        check_output(name.rstrip('.') if not name.endswith('/') else name, f'{place}: {shlex.join(words)} (as its comment says)')


def run_install(clone, home, words, place):
    environment = {k: v for k, v in os.environ.items() if not k.startswith('XDG_')}
    environment['HOME'] = home
    if '--system' in words:
        environment['DESTDIR'] = os.path.join(home, 'destdir')
    done = subprocess.run(words, cwd=clone, env=environment, capture_output=True, text=True)
    said = '' if done.returncode == 0 else f' (got {done.returncode}: {done.stderr.strip()[:300]})'
    check(done.returncode == 0, f'{place}: {shlex.join(words)} ends with status 0{said}')


def check_tool(clone, words, place):
    """A tool that is not run here: it is in the clone, and every word it is
    given is one its text knows (an option it parses, a configuration)."""
    path = os.path.join(clone, words[0])
    check(os.path.exists(path), f'{place}: {words[0]} is in a clean clone')
    if not os.path.isfile(path):
        return
    text = open(path, encoding='utf-8', errors='replace').read()
    for word in words[1:]:
        names = [] if re.search(r'[A-Z/.]', word) else re.findall(r'-{1,2}[a-z0-9][a-z0-9-]*|[a-z][a-z0-9-]*', word)
        if word.isdigit():
            names = [word]
        elif word.startswith('--benchmark_filter='):
            check_filter(clone, word, place)
            names = []
        for name in names:
            check(re.search(r'(?<![\w-])' + re.escape(name) + r'(?![\w-])', text) is not None,
                  f'{place}: {words[0]} knows "{name}"')


def sources(clone, folder, pattern):
    found = []
    for root, _, files in os.walk(os.path.join(clone, folder)):
        found += [open(os.path.join(root, f), encoding='utf-8', errors='replace').read()
                  for f in files if re.search(pattern, f)]
    return '\n'.join(found)


def check_filter(clone, word, place):
    """A Google Test or Benchmark filter names suites or benchmarks of the tree
    (the patterns with no wildcard in the suite's name)."""
    option, _, value = word.partition('=')
    positive = value.strip("'\"").split('-', 1)[0] if option == '--gtest_filter' else value
    if option == '--gtest_filter':
        defined = set(re.findall(r'\bTEST(?:_F|_P)?\(\s*(\w+)\s*,', sources(clone, 'tests', r'\.(cpp|h)$')))
        wanted = [p.split('.', 1)[0] for p in positive.split(':') if p]
    else:
        defined = set(re.findall(r'\bBENCHMARK\(\s*(\w+)', sources(clone, 'bench', r'\.cpp$')))
        wanted = [positive]
    for name in wanted:
        if re.fullmatch(r'\w+', name):
            check(name in defined, f'{place}: {option} names "{name}", which the tree defines')


def cmake_names(clone, command):
    """The names CMakeLists.txt gives by `command(NAME` or `command(NAME NAME`,
    each `${var}` in them replaced by the values `set(var ...)` gives it."""
    text = open(os.path.join(clone, 'CMakeLists.txt'), encoding='utf-8').read()
    values = {}
    for var, value in re.findall(r'\bset\((\w+) ([\w.-]+)\)', text):
        values.setdefault(var, []).append(value)
    names = set()
    for name in re.findall(command + r'\((?:NAME )?([\w${}-]+)', text):
        var = re.search(r'\$\{(\w+)\}', name)
        names |= {name.replace(var.group(0), v) for v in values.get(var.group(1), [])} if var else {name}
    return names


def configurations(clone):
    text = open(os.path.join(clone, 'tools', 'build.sh'), encoding='utf-8').read()
    return set(re.findall(r'^\s+(\w+)\) cmake ', text, re.M))


def check_build_program(clone, words, place):
    """`build/CONFIG/PROGRAM ...`: a configuration the build script makes, a
    program the build defines, and the tests its filter names."""
    parts = words[0].split('/')
    check(len(parts) == 3 and parts[1] in configurations(clone),
          f'{place}: {words[0]} is in a configuration tools/build.sh makes')
    check(parts[-1] in cmake_names(clone, r'\badd_executable'), f'{place}: the build defines {parts[-1]}')
    for word in words[1:]:
        if word.startswith('--gtest_filter='):
            check_filter(clone, word, place)


def check_ctest(clone, words, place):
    """`ctest --test-dir build[/CONFIG] [-R REGEX]`: the folder is the builds'
    or one configuration's, and the regular expression picks an entry."""
    options = dict(zip(words[1::2], words[2::2]))
    folder = options.get('--test-dir', '').split('/')
    check(folder[0] == 'build' and (len(folder) == 1 or len(folder) == 2 and folder[1] in configurations(clone)),
          f'{place}: ctest runs in build or a configuration tools/build.sh makes')
    if '-R' in options:
        entries = cmake_names(clone, r'\badd_test')
        check(any(re.search(options['-R'], e) for e in entries), f'{place}: ctest -R {options["-R"]} picks an entry')


def slug(heading):
    """A heading's anchor, as GitHub makes it."""
    return re.sub(r'[^\w\- ]', '', heading.strip().lower()).replace(' ', '-')


def check_links(clone, doc, text):
    """Every link to a file of the tree leads to one, and to a heading of it."""
    for target in re.findall(r'\]\(([^)\s]+)\)', text):
        if re.match(r'^[a-z]+:', target):
            continue
        path, _, anchor = target.partition('#')
        file = os.path.normpath(os.path.join(clone, os.path.dirname(doc), path)) if path else os.path.join(clone, doc)
        check(os.path.exists(file), f'{doc}: the link {target} leads to a file of a clean clone')
        if anchor and os.path.isfile(file):
            headings = re.findall(r'^#+ (.+)$', open(file, encoding='utf-8').read(), re.M)
            check(anchor in {slug(h) for h in headings}, f'{doc}: the link {target} leads to a heading')


def help_usage(mirel):
    """`mirel --help`'s synopsis, one command a line, as the guide writes it."""
    lines = []
    for line in subprocess.run([mirel, '--help'], capture_output=True, text=True).stdout.splitlines():
        if not line.strip():
            break
        line = line.replace('Usage:', '', 1).strip()
        if line.startswith('[') and lines:
            lines[-1] += ' ' + line
        else:
            lines.append(line)
    return [' '.join(line.split()) for line in lines]


def check_entry_table(clone):
    text = open(os.path.join(clone, 'docs', 'TESTING.md'), encoding='utf-8').read()
    listed = re.findall(r'^\| `(\w+)` \|', text, re.M)
    defined = cmake_names(clone, r'\badd_test')
    check(sorted(listed) == sorted(defined), 'TESTING.md lists every ctest entry once\n'
          f'  not listed: {sorted(defined - set(listed))}\n  not entries: {sorted(set(listed) - defined)}\n'
          f'  twice: {sorted({n for n in listed if listed.count(n) > 1})}')


def main():
    scratch = tempfile.mkdtemp(prefix='mirel-docs-')
    clone, home, runs = os.path.join(scratch, 'clone'), os.path.join(scratch, 'home'), os.path.join(scratch, 'runs')
    os.makedirs(home)
    os.makedirs(runs)
    make_clone(clone)
    programs = os.path.join(scratch, 'bin')
    os.makedirs(programs)
    os.symlink(os.path.join(BUILD, 'mirel'), os.path.join(programs, 'mirel'))
    os.environ['PATH'] = programs + os.pathsep + os.environ['PATH']
    usage = help_usage(os.path.join(BUILD, 'mirel'))
    try:
        for doc in DOCS + MORE_DOCS:
            text = open(os.path.join(clone, doc), encoding='utf-8').read()
            check_links(clone, doc, text)
            ran, synopsis, found = 0, [], commands(text)
            # A block that gives a synopsis is one: `mirel --help` there is a form, not an example.
            synopsis_blocks = {block for _, line, block in found
                               if line.startswith('mirel') and is_synopsis(shlex.split(line))}
            for number, line, block in found:
                words = shlex.split(line)
                place = f'{doc}:{number}'
                while words and (words[0] in ('sudo', 'bash') or re.match(r'^[A-Z_]+=', words[0])):
                    words = words[1:]
                if not words:
                    continue
                if words[0] == 'mirel' and block in synopsis_blocks:
                    synopsis.append(' '.join(words))
                elif words[0] == 'mirel':
                    run_mirel(runs, words, place, text.splitlines()[number - 1].partition('#')[2])
                    ran += 1
                elif words[0] == 'tools/install-linux.sh':
                    run_install(clone, home, words, place)
                    ran += 1
                elif words[0].startswith('tools/'):
                    check_tool(clone, words, place)
                elif words[0].startswith('build/'):
                    check_build_program(clone, words, place)
                elif words[0] == 'ctest':
                    check_ctest(clone, words, place)
                else:
                    check(False, f'{place}: the test knows how to check "{line}"')
            for span in inline_tools(text):
                words = [w for w in span.split() if w not in ('bash', 'sudo')]
                check_tool(clone, words, f'{doc} `{" ".join(span.split())}`')
            if doc in DOCS:
                check(ran > 0, f'{doc} shows commands this test runs')
            if synopsis:
                check(synopsis == usage, f'{doc}: the synopsis is mirel --help\'s\n  guide: {synopsis}\n'
                                         f'  help:  {usage}')
        check_entry_table(clone)
        guide = open(os.path.join(clone, 'docs/USER-GUIDE.md'), encoding='utf-8').read()
        check(any(is_synopsis(shlex.split(c)) for _, c, _ in commands(guide) if c.startswith('mirel')),
              'the guide gives the command line\'s synopsis')
    finally:
        os.chdir(SOURCE)
        shutil.rmtree(scratch, ignore_errors=True)
    finish()


main()
