#!/usr/bin/env bash
# Puts Mirel's Linux doors in place, or takes them away again:
#   tools/install-linux.sh [--user | --system] [--remove]
# --user (the default) installs for the one user, under ~/.local (and
# $XDG_DATA_HOME); --system for everyone, under /usr/local and gdk-pixbuf's
# own loaders folder (as root; with DESTDIR set, into that tree, the caches
# left to the packager). Installed: the command line `mirel`, its manual
# page and its bash, zsh and fish completions, the gdk-pixbuf loader, Qt's
# image-format plug-in, the thumbnailer entry and the file types; the caches
# of file types and loaders are refreshed. --remove takes back those files and the folders
# (and a user's file-type database) the install made.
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
  program=$here/mirel loader=$here/libpixbufloader-mirel.so dist=$here manual=$here/mirel.1
  qt_plugin=$here/libqmirel.so
else
  repo=$(dirname "$here")
  program=$repo/build/linux/mirel loader=$repo/build/linux/libpixbufloader-mirel.so dist=$repo/dist
  manual=$repo/docs/mirel.1 qt_plugin=$repo/build/linux/imageformats/libqmirel.so
  if ! $remove && { [ ! -f "$program" ] || [ ! -f "$loader" ] || [ ! -f "$qt_plugin" ]; }; then
    "$repo/tools/build.sh" linux -- mirel mirel_pixbuf mirel_qt_imageformat >/dev/null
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
# Qt 5's own plug-in folder, which its programs search; they search no
# folder of a user's unless QT_PLUGIN_PATH names it.
system_qt_plugins=$(qtpaths -qt=5 --plugin-dir 2>/dev/null || qmake -qt=5 -query QT_INSTALL_PLUGINS 2>/dev/null || true)
for candidate in /usr/lib/x86_64-linux-gnu/qt5/plugins /usr/lib64/qt5/plugins /usr/lib/qt5/plugins /usr/lib/qt/plugins; do
  [ -n "$system_qt_plugins" ] && break
  [ -d "$candidate" ] && system_qt_plugins=$candidate
done
system_qt_plugins=${system_qt_plugins:-/usr/lib/x86_64-linux-gnu/qt5/plugins}

if [ "$scope" = user ]; then
  home=${HOME:?}
  data=${XDG_DATA_HOME:-$home/.local/share}
  bin=$home/.local/bin loaders=$home/.local/lib/mirel record=$home/.local/lib/mirel/created-folders
  qt_plugins=$home/.local/lib/mirel/qt5
  # A user's loader is seen only through a cache of one's own, which the
  # session's environment names; it lists the system's loaders too.
  cache=$loaders/loaders.cache
  environment=${XDG_CONFIG_HOME:-$home/.config}/environment.d/60-mirel.conf
  # man finds ~/.local/share/man from ~/.local/bin on the PATH; bash-completion
  # and fish read these folders of the user's; zsh reads the folder once it is
  # on its fpath.
  bash_completion=${BASH_COMPLETION_USER_DIR:-$data/bash-completion}/completions/mirel
  fish_completion=${XDG_CONFIG_HOME:-$home/.config}/fish/completions/mirel.fish
else
  root=${DESTDIR:-}
  data=$root/usr/local/share bin=$root/usr/local/bin loaders=$root$system_loaders qt_plugins=$root$system_qt_plugins
  cache='' environment='' record=$root/usr/local/lib/mirel/created-folders
  bash_completion=$data/bash-completion/completions/mirel fish_completion=$data/fish/vendor_completions.d/mirel.fish
  # A packager's tree gets only the files: its package takes its folders away.
  if [ -n "$root" ]; then record=''; fi
  if [ -z "$root" ] && [ ! -w "$(dirname "$system_loaders")" ]; then
    echo "install-linux: --system writes to $system_loaders and /usr/local: run it as root" >&2
    exit 1
  fi
fi
thumbnailer=$data/thumbnailers/mirel.thumbnailer
mime_package=$data/mime/packages/mirel.xml
manual_page=$data/man/man1/mirel.1 zsh_completion=$data/zsh/site-functions/_mirel

refresh_caches() {
  # DESTDIR: the tree is not the running system; its packager's triggers refresh.
  [ "$scope" = system ] && [ -n "${DESTDIR:-}" ] && return
  if [ -d "$data/mime/packages" ]; then update-mime-database "$data/mime"; fi
  if [ "$scope" = system ]; then
    "$query" --update-cache
  elif [ -f "$loaders/libpixbufloader-mirel.so" ]; then
    # The system's loaders as gdk-pixbuf itself finds them (its own folder,
    # whatever it is), then Mirel's: a cache without them would leave the
    # user no GIF, BMP, TIFF, SVG or WebP.
    { GDK_PIXBUF_MODULEDIR='' "$query"
      "$query" "$loaders/libpixbufloader-mirel.so" | grep -v '^#'
    } >"$cache.new"
    mv "$cache.new" "$cache"
  fi
}

# The folders the install is about to make, so that --remove can take back
# exactly those (deepest first) and no folder the user had before.
missing_folders() {
  local folder
  for folder in "$@"; do
    while [ ! -d "$folder" ]; do
      printf '%s\n' "$folder"
      folder=$(dirname "$folder")
    done
  done
}

# A path in a desktop entry: its strings escape the backslash, and an Exec
# argument with a reserved character is quoted, with " ` $ \ escaped inside
# the quotes and % doubled (the quoting first, then the string's escapes).
entry_string() { printf '%s' "${1//\\/\\\\}"; }
exec_argument() {
  local word=${1//%/%%}
  case $word in
    *[!A-Za-z0-9/._+,:@=-]*)
      word=${word//\\/\\\\} word=${word//\"/\\\"} word=${word//\`/\\\`} word=${word//\$/\\\$}
      word=\"$word\" ;;
  esac
  entry_string "$word"
}

# A value in environment.d: systemd reads \\ as \ and $$ as $, and expands
# any other $; the plug-in path keeps one the session had before.
environment_value() { local value=${1//\\/\\\\}; printf '%s' "${value//\$/\$\$}"; }

if $remove; then
  created=''
  if [ -n "$record" ] && [ -f "$record" ]; then created=$(cat "$record"); rm -f "$record"; fi
  rm -f "$bin/mirel" "$loaders/libpixbufloader-mirel.so" "$qt_plugins/imageformats/libqmirel.so" "$thumbnailer" \
        "$mime_package" "$manual_page" \
        "$bash_completion" "$zsh_completion" "$fish_completion"
  if [ "$scope" = user ]; then
    rm -f "$cache" "$environment"
  fi
  # A file-type database the install started holds nothing else once its
  # last package is gone; one that was there before is brought up to date.
  if grep -qxF "$data/mime" <<<"$created" && [ -z "$(ls -A "$data/mime/packages" 2>/dev/null)" ]; then
    rm -rf "$data/mime"
  fi
  refresh_caches
  while IFS= read -r folder; do
    [ -n "$folder" ] && rmdir "$folder" 2>/dev/null || true
  done <<<"$created"
  echo "Mirel removed ($scope)."
  exit 0
fi

if [ -n "$record" ]; then
  # update-mime-database makes a folder per media type and leaves it when
  # the type goes.
  created=$(missing_folders "$bin" "$loaders" "$qt_plugins/imageformats" "$data/mime/packages" "$data/mime/image" "$data/mime/application" \
                            "$(dirname "$thumbnailer")" "$(dirname "$record")" ${environment:+"$(dirname "$environment")"} \
                            "$(dirname "$manual_page")" "$(dirname "$bash_completion")" "$(dirname "$zsh_completion")" \
                            "$(dirname "$fish_completion")")
  # Installed again over itself: the folders the first install made stay listed.
  if [ -f "$record" ]; then created=$(cat "$record")$'\n'$created; fi
fi
install -D -m 755 "$program" "$bin/mirel"
install -D -m 644 "$loader" "$loaders/libpixbufloader-mirel.so"
install -D -m 644 "$qt_plugin" "$qt_plugins/imageformats/libqmirel.so"
install -D -m 644 "$dist/mirel-mime.xml" "$mime_package"
install -D -m 644 "$manual" "$manual_page"
install -D -m 644 "$dist/completions/mirel.bash" "$bash_completion"
install -D -m 644 "$dist/completions/_mirel" "$zsh_completion"
install -D -m 644 "$dist/completions/mirel.fish" "$fish_completion"
# The desktop's thumbnailers may run without the user's PATH: the entry names
# the program where it was put.
mkdir -p "$(dirname "$thumbnailer")"
placed=${bin#"${DESTDIR:-}"}/mirel
while IFS= read -r line; do
  case $line in
    TryExec=mirel) line="TryExec=$(entry_string "$placed")" ;;
    "Exec=mirel "*) line="Exec=$(exec_argument "$placed") ${line#Exec=mirel }" ;;
  esac
  printf '%s\n' "$line"
done <"$dist/mirel.thumbnailer" >"$thumbnailer"
if [ -n "$record" ]; then
  mkdir -p "$(dirname "$record")"
  grep -v '^$' <<<"$created" | sort -ru >"$record" || true
fi
if [ "$scope" = user ]; then
  mkdir -p "$(dirname "$environment")"
  printf 'GDK_PIXBUF_MODULE_FILE=%s\nQT_PLUGIN_PATH=%s${QT_PLUGIN_PATH:+:$QT_PLUGIN_PATH}\n' \
    "$(environment_value "$cache")" "$(environment_value "$qt_plugins")" >"$environment"
fi
refresh_caches
echo "Mirel installed ($scope): $bin/mirel"
if [ "$scope" = user ]; then
  echo "GTK programs started after the next login read ZX pictures (GDK_PIXBUF_MODULE_FILE=$cache),"
  echo "and so do Qt programs (QT_PLUGIN_PATH=$qt_plugins; Qt searches no user's folder by itself);"
  echo "run this again after gdk-pixbuf's loaders change."
fi
