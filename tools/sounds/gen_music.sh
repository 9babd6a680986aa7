#!/usr/bin/env bash
# Encodes the sample music of data/DATA/MUSIC: gen_sounds synthesises each track as a WAV
# file and lame (Debian package "lame", needed only here) encodes it, 22050 Hz mono at
# 32 kbit/s. Run by hand after changing the tracks in gen_sounds; the MP3 files are committed.
set -euo pipefail
cd "$(dirname "$0")/.."
if ! command -v lame >/dev/null; then
  echo "gen_music: needs lame (apt-get install lame)" >&2
  exit 1
fi
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build --target gen_sounds >/dev/null
sources=$(mktemp -d)
trap 'rm -rf "$sources"' EXIT
build/tools/gen_sounds . --music-sources "$sources"
mkdir -p data/DATA/MUSIC
for wav in "$sources"/*.WAV; do
  name=$(basename "$wav" .WAV)
  lame --quiet --noreplaygain -m m -b 32 "$wav" "data/DATA/MUSIC/$name.MP3"
done
ls -l data/DATA/MUSIC
