#!/usr/bin/env bash
# Puts Mirel's Linux doors in place, or takes them away again:
#   tools/install-linux.sh [--user | --system] [--remove]
# --user (the default) installs for the one user, under ~/.local (and
# $XDG_DATA_HOME); --system for everyone, under /usr/local and gdk-pixbuf's
# own loaders folder (as root; with DESTDIR set, into that tree, the caches
# left to the packager). Installed: the command line `mirel`, the gdk-pixbuf
# loader, the thumbnailer entry and the file types; the caches of file types
# and loaders are refreshed.
#
# The files come from beside this script (a release's folder) or, in the
# source tree, from build/linux and dist (built first when missing).
set -euo pipefail

scope=user remove=false
for word in "$@"; do
  case $word in
    --user) scope=user ;;
    --system) scope=system ;;
    --remove) remove=true ;;
    -h|--help) sed -n '2,15s/^# \{0,1\}//p' "$0"; exit 0 ;;
    *) echo "install-linux: no option '$word' (see --help)" >&2; exit 2 ;;
  esac
done

here=$(cd "$(dirname "$0")" && pwd)
if [ -f "$here/mirel" ] && [ -f "$here/mirel-mime.xml" ]; then
  program=$here/mirel loader=$here/libpixbufloader-mirel.so dist=$here
else
  repo=$(dirname "$here")
  program=$repo/build/linux/mirel loader=$repo/build/linux/libpixbufloader-mirel.so dist=$repo/dist
  if ! $remove && { [ ! -f "$program" ] || [ ! -f "$loader" ]; }; then
    "$repo/tools/build.sh" linux -- mirel mirel_pixbuf >/dev/null
  fi
fi

# gdk-pixbuf's tool that writes the loaders' cache, and the folder of its loaders.
query=$(pkg-config gdk-pixbuf-2.0 --variable=gdk_pixbuf_query_loaders 2>/dev/null || true)
for candidate in /usr/lib/x86_64-linux-gnu/gdk-pixbuf-2.0/gdk-pixbuf-query-loaders \
                 "$(command -v gdk-pixbuf-query-loaders-64 || true)" "$(command -v gdk-pixbuf-query-loaders || true)"; do
  [ -n "$query" ] && [ -x "$query" ] && break
  query=$candidate
done
[ -n "$query" ] && [ -x "$query" ] || { echo "install-linux: gdk-pixbuf-query-loaders not found (libgdk-pixbuf2.0-bin)" >&2; exit 1; }
system_loaders=$(pkg-config gdk-pixbuf-2.0 --variable=gdk_pixbuf_moduledir 2>/dev/null ||
                 echo "$(dirname "$query")/2.10.0/loaders")
case $system_loaders in /usr/bin/*) system_loaders=/usr/lib64/gdk-pixbuf-2.0/2.10.0/loaders ;; esac

if [ "$scope" = user ]; then
  home=${HOME:?}
  data=${XDG_DATA_HOME:-$home/.local/share}
  bin=$home/.local/bin loaders=$home/.local/lib/mirel
  # A user's loader is seen only through a cache of one's own, which the
  # session's environment names; it lists the system's loaders too.
  cache=$loaders/loaders.cache
  environment=${XDG_CONFIG_HOME:-$home/.config}/environment.d/60-mirel.conf
else
  root=${DESTDIR:-}
  data=$root/usr/local/share bin=$root/usr/local/bin loaders=$root$system_loaders
  cache='' environment=''
  if [ -z "$root" ] && [ ! -w "$(dirname "$system_loaders")" ]; then
    echo "install-linux: --system writes to $system_loaders and /usr/local: run it as root" >&2
    exit 1
  fi
fi
thumbnailer=$data/thumbnailers/mirel.thumbnailer
mime_package=$data/mime/packages/mirel.xml

refresh_caches() {
  # DESTDIR: the tree is not the running system; its packager's triggers refresh.
  [ "$scope" = system ] && [ -n "${DESTDIR:-}" ] && return
  if [ -d "$data/mime/packages" ]; then update-mime-database "$data/mime"; fi
  if [ "$scope" = system ]; then
    "$query" --update-cache
  elif [ -f "$loaders/libpixbufloader-mirel.so" ]; then
    GDK_PIXBUF_MODULEDIR='' "$query" "$system_loaders"/*.so "$loaders/libpixbufloader-mirel.so" >"$cache.new"
    mv "$cache.new" "$cache"
  fi
}

if $remove; then
  rm -f "$bin/mirel" "$loaders/libpixbufloader-mirel.so" "$thumbnailer" "$mime_package"
  if [ "$scope" = user ]; then
    rm -f "$cache" "$environment"
    rmdir "$loaders" 2>/dev/null || true
  fi
  refresh_caches
  echo "Mirel removed ($scope)."
  exit 0
fi

install -D -m 755 "$program" "$bin/mirel"
install -D -m 644 "$loader" "$loaders/libpixbufloader-mirel.so"
install -D -m 644 "$dist/mirel-mime.xml" "$mime_package"
# The desktop's thumbnailers may run without the user's PATH: the entry names
# the program where it was put.
mkdir -p "$(dirname "$thumbnailer")"
sed -e "s|^TryExec=mirel$|TryExec=${bin#"${DESTDIR:-}"}/mirel|" \
    -e "s|^Exec=mirel |Exec=${bin#"${DESTDIR:-}"}/mirel |" "$dist/mirel.thumbnailer" >"$thumbnailer"
if [ "$scope" = user ]; then
  mkdir -p "$(dirname "$environment")"
  printf 'GDK_PIXBUF_MODULE_FILE=%s\n' "$cache" >"$environment"
fi
refresh_caches
echo "Mirel installed ($scope): $bin/mirel"
if [ "$scope" = user ]; then
  echo "GTK programs started after the next login read ZX pictures (GDK_PIXBUF_MODULE_FILE=$cache);"
  echo "run this again after gdk-pixbuf's loaders change."
fi
