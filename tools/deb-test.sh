#!/usr/bin/env bash
# The Debian package as a user gets it, unpacked into a scratch root (dpkg-deb -x): named
# tumbleron_<version>_<arch>.deb, with its libraries' packages as dependencies; its menu entry and its
# AppStream metadata validate; the installed program plays headless from an unrelated folder with no
# TUMBLERON_ASSETS, on the data beside it (a damaged copy there stops it), and TUMBLERON_ASSETS still
# wins over that copy.
#
#   tools/deb-test.sh RELEASE_BUILD_DIR
set -euo pipefail
build=${1:?usage: tools/deb-test.sh RELEASE_BUILD_DIR}
failures=0
check() {  # check WHAT COMMAND...
  local what=$1
  shift
  if "$@"; then echo "ok   $what"; else echo "FAIL $what"; failures=$((failures + 1)); fi
}

shopt -s nullglob
debs=("$build"/tumbleron_*.deb)
if [ ${#debs[@]} -ne 1 ]; then
  echo "deb test: expected one package in $build, found ${#debs[@]} (run make deb)" >&2
  exit 1
fi
deb=${debs[0]}
version=$(dpkg-deb -f "$deb" Version)
arch=$(dpkg-deb -f "$deb" Architecture)
depends=$(dpkg-deb -f "$deb" Depends)
check "the package is named $(basename "$deb") by its version $version and architecture $arch" \
  test "$(basename "$deb")" = "tumbleron_${version}_${arch}.deb"
check "its dependencies are its libraries' packages ($depends)" \
  bash -c '[[ $1 == *libsdl2-2.0-0* && $1 == *libsdl2-mixer* && $1 == *libc6* ]]' _ "$depends"

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
root=$scratch/root
dpkg-deb -x "$deb" "$root"
game=$root/usr/games/tumbleron
check "the program is in /usr/games" test -x "$game"
check "its data and font are in /usr/share/tumbleron" \
  test -f "$root/usr/share/tumbleron/assets/levels.json" -a -f "$root/usr/share/tumbleron/fonts/Quicksand-Bold.ttf"
desktop=("$root"/usr/share/applications/*.desktop)
metainfo=("$root"/usr/share/metainfo/*.metainfo.xml)
check "the menu entry validates (${desktop[*]##*/})" desktop-file-validate "${desktop[@]}"
check "the AppStream metadata validates (${metainfo[*]##*/})" appstreamcli validate --no-net "${metainfo[@]}"
icon=$(sed -n 's/^Icon=//p' "${desktop[0]}")
check "the menu entry's icon $icon is in hicolor at 48 to 512 px" bash -c '
  for size in 48 64 128 256 512; do
    file "$1/usr/share/icons/hicolor/${size}x${size}/apps/$2.png" | grep -q "PNG image data, $size x $size" || exit 1
  done' _ "$root" "$icon"
check "the man page is the program's --help" \
  bash -c 'zcat "$1" | grep -q -- "-headless" && zcat "$1" | grep -q "TUMBLERON_ASSETS"' _ "$root/usr/share/man/man6/tumbleron.6.gz"

# Played from a folder that has nothing to do with the game, as a menu entry starts it.
elsewhere=$scratch/elsewhere
mkdir -p "$elsewhere"
run() {  # run DATA_DIR FRAMES [ENV...]: the installed program from $elsewhere; its trace in DATA_DIR.
  local data=$1 frames=$2
  shift 2
  (cd "$elsewhere" && env -u TUMBLERON_ASSETS "$@" "$game" --headless --autoplay --frames "$frames" \
    --data-dir "$data" --trace "$data.trace" > "$data.out" 2>&1)
}
rc=0
run "$scratch/play" 3000 || rc=$?
check "the installed program plays from an unrelated folder (exit $rc): into play, coins picked up" bash -c \
  'grep -q "\"name\":\"Playing\"" "$1" && grep -q "\"type\":\"coins\"" "$1"' _ "$scratch/play.trace"
[ "$rc" -eq 0 ] || { echo "--- its output:"; tail -20 "$scratch/play.out"; }

# The data it read was the unpacked copy: damaged there, the program says so and stops.
cp -a "$root/usr/share/tumbleron/assets" "$scratch/good-assets"
echo '{ "levels": ' > "$root/usr/share/tumbleron/assets/levels.json"
rc=0
run "$scratch/damaged" 5 || rc=$?
check "a damaged levels.json beside the program stops it (exit $rc: 2 expected)" bash -c \
  '[ "$1" -eq 2 ] && grep -q "levels.json" "$2"' _ "$rc" "$scratch/damaged.out"
rc=0
run "$scratch/env" 5 TUMBLERON_ASSETS="$scratch/good-assets" || rc=$?
check "TUMBLERON_ASSETS wins over the installed data (exit $rc)" test "$rc" -eq 0

if [ "$failures" -gt 0 ]; then
  echo "deb test: $failures check(s) failed" >&2
  exit 1
fi
echo "deb test: every check passed"
