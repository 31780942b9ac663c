#!/usr/bin/env bash
# Builds the .deb and checks it as a distribution would: lintian, the desktop entry, the AppStream data;
# then runs the unpacked program away from the checkout and compares its home screen with the
# checkout build's. With root and apt, also installs and removes it.
# Usage: tests/package/check.sh REFERENCE_BINARY
set -euo pipefail
cd "$(dirname "$0")/../.."
ref=$(realpath "${1:?usage: check.sh REFERENCE_BINARY}")
checkout=$(pwd)
bash scripts/package >/dev/null
deb=$(ls build-package/tidyrooms_*.deb)
echo "== $deb"

lintian --fail-on error "$deb" 2>&1 | grep -v '^running with root' || true
[ "${PIPESTATUS[0]}" -eq 0 ] || { echo "lintian found errors"; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
dpkg-deb -x "$deb" "$work/root"
desktop-file-validate "$work"/root/usr/share/applications/*.desktop
appstreamcli validate --no-net "$work"/root/usr/share/metainfo/*.metainfo.xml

# The sounds travel as Ogg Opus only: one .ogg for every source WAV, no WAV.
for w in assets/sounds/*.wav; do
  n=$(basename "$w" .wav)
  [ -s "$work/root/usr/share/tidyrooms/sounds/$n.ogg" ] || { echo "the package has no sounds/$n.ogg"; exit 1; }
done
if find "$work/root" -name '*.wav' | grep -q .; then
  echo "the package still carries WAV sounds:"; find "$work/root" -name '*.wav' | head; exit 1
fi

# The unpacked program: its own data beside it, settings and logs in a scratch home, no checkout.
mkdir -p "$work/home"
run_env=(env -i PATH=/usr/bin:/bin HOME="$work/home" SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy)
(cd "$work" && "${run_env[@]}" strace -f -qq -e trace=%file -o "$work/trace" \
    "$work/root/usr/games/tidyrooms" --scene Home --screenshot "$work/home.png" --after 2 --window 640x360)
if grep -F "$checkout" "$work/trace" >/dev/null; then
  echo "the unpacked program read from the checkout:"; grep -F "$checkout" "$work/trace" | head; exit 1
fi
grep -q "root/usr/share/tidyrooms/scenes" "$work/trace" || { echo "the unpacked program did not read its own data"; exit 1; }
# The opening scene starts the menu music: from its Ogg file, with no sound missing or broken.
(cd "$work" && "${run_env[@]}" strace -f -qq -e trace=openat -o "$work/sound-trace" \
    "$work/root/usr/games/tidyrooms" --scene Intro --headless --after 3 --log "$work/intro.log")
grep -q 'sounds/menu_music\.ogg' "$work/sound-trace" || { echo "the unpacked program did not open its Ogg music"; exit 1; }
if grep -E "missing sound|broken sound|cannot decode Opus" "$work/intro.log"; then
  echo "the unpacked program could not play its sounds"; exit 1
fi
(cd "$work" && "${run_env[@]}" "$ref" --scene Home --screenshot "$work/want.png" --after 2 --window 640x360)
python3 tests/package/png_compare.py "$work/home.png" "$work/want.png"

# A real install and removal, where this machine allows one.
if [ "$(id -u)" -eq 0 ] && command -v apt-get >/dev/null && [ "${TIDYROOMS_SKIP_APT:-0}" != 1 ]; then
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "./$deb" >/dev/null
  /usr/games/tidyrooms --version
  files=$(dpkg -L tidyrooms | grep -v '^/usr$\|^/usr/share$\|^/usr/games$' )
  DEBIAN_FRONTEND=noninteractive apt-get remove --purge -y -qq tidyrooms >/dev/null
  for f in $files; do
    case "$f" in */) continue ;; esac
    if [ -f "$f" ]; then echo "left behind after removal: $f"; exit 1; fi
  done
  echo "installed and removed cleanly"
fi
echo "package checks passed"
