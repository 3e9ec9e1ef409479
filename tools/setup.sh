#!/usr/bin/env bash
# Installs everything the build and the tests need on a Debian 12 machine (run as root).
# Idempotent: every step checks first, so a second run costs a few seconds.
set -euo pipefail

need_packages=(cmake g++ make git libgtest-dev libbenchmark-dev clang libclang-rt-14-dev
  mingw-w64 g++-mingw-w64-x86-64-posix g++-mingw-w64-i686-posix
  wine wine64 wine32:i386 xvfb xauth qemu-user-static python3-pil rsync
  zlib1g-dev libdeflate-dev libz-mingw-w64-dev libspectrum-dev fuse-emulator-utils cpmtools libdsk-utils
  libgtk2.0-dev doublecmd-gtk libqt5pas1 xdotool imagemagick
  libgdk-pixbuf-2.0-dev libgdk-pixbuf2.0-bin python3-gi gir1.2-gdkpixbuf-2.0 shared-mime-info
  eog dbus-daemon tumbler xfwm4 x11-utils tmux strace bash-completion zsh fish
  qtbase5-dev python3-pyqt5 gwenview)

missing=()
for p in "${need_packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  echo "setup: installing ${missing[*]}"
  dpkg --print-foreign-architectures | grep -qx i386 || dpkg --add-architecture i386
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

# The kernel cannot run 32-bit x86 code itself; 32-bit Wine processes go through qemu's i386 emulator.
if [ ! -e /proc/sys/fs/binfmt_misc/register ]; then
  mount -t binfmt_misc binfmt_misc /proc/sys/fs/binfmt_misc
fi
if [ ! -e /proc/sys/fs/binfmt_misc/qemu-i386 ]; then
  printf '%s' ':qemu-i386:M::\x7fELF\x01\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x02\x00\x03\x00:\xff\xff\xff\xff\xff\xfe\xfe\x00\xff\xff\xff\xff\xff\xff\xff\xff\xfe\xff\xff\xff:/usr/bin/qemu-i386-static:OCF' \
    > /proc/sys/fs/binfmt_misc/register
fi

# Debian's Qt build of Double Commander (doublecmd-qt) conflicts with the GTK2
# one, which the other tests need: its program is unpacked into a folder of its
# own, beside the GTK2 build's data, and its one library beyond those comes as
# a package (libqt5pas1, above).
qt_host=/opt/doublecmd-qt
if [ ! -x "$qt_host/doublecmd" ]; then
  unpack=$(mktemp -d)
  # The package lists may be older than the archive (or absent) when
  # nothing else was missing.
  (cd "$unpack" && { apt-get download -qq doublecmd-qt || { apt-get update -qq && apt-get download -qq doublecmd-qt; }; })
  dpkg-deb -x "$unpack"/doublecmd-qt_*.deb "$unpack/root"
  mkdir -p "$qt_host"
  for entry in /usr/lib/doublecmd/*; do ln -sfn "$entry" "$qt_host/"; done
  rm -f "$qt_host/doublecmd" "$qt_host/doublecmd.zdli"
  cp "$unpack/root/usr/lib/doublecmd/doublecmd" "$unpack/root/usr/lib/doublecmd/doublecmd.zdli" "$qt_host/"
  rm -rf "$unpack"
fi

# A full disk for the tests of failed writes: a 16 KiB tmpfs that a BMP overflows.
mkdir -p /tmp/mirel-full
mountpoint -q /tmp/mirel-full || mount -t tmpfs -o size=16k,mode=1777 tmpfs /tmp/mirel-full
