#!/bin/sh
# `cadence calibrate --input`: taps scripted on the 60 fps clock against the click track (100 bpm: a click every
# 36 frames; the track starts with the first frame, so frame f hears the song at (f + 1) / 60 s).
set -eu
cadence=$1
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT

# Taps `late` frames after each of the first `count` clicks (from the second click on).
taps() {
  late=$1 count=$2 k=1
  while [ "$k" -le "$count" ]; do
    echo "$((36 * k - 1 + late)) tap C"
    k=$((k + 1))
  done
}

taps 3 12 > "$dir/late.txt"            # 3 frames late: 50 ms
"$cadence" --data-dir "$dir/data" calibrate --input "$dir/late.txt" > "$dir/out.txt"
grep -q "audio offset: 50 ms (taps 50 ms late, spread 0 ms, from 12 taps)" "$dir/out.txt"
grep -q '"AudioOffset": *50' "$dir/data/settings.json"

# Measured again with the offset stored: what the taps show now is added to it.
taps -1 10 > "$dir/early.txt"          # a frame early: -17 ms
"$cadence" --data-dir "$dir/data" calibrate --input "$dir/early.txt" > "$dir/out.txt"
grep -q "audio offset: 33 ms (taps -17 ms early" "$dir/out.txt"
grep -q '"AudioOffset": *33' "$dir/data/settings.json"

# Too few taps near a click: nothing is stored.
taps 3 5 > "$dir/few.txt"
echo "989 tap C" >> "$dir/few.txt"     # 990 / 60 s = 16.5 s, half-way between two clicks: a stray
if "$cadence" --data-dir "$dir/data" calibrate --input "$dir/few.txt" > /dev/null 2> "$dir/err.txt"; then
  echo "calibrated from too few taps"; exit 1
fi
grep -q "5 taps near a click, 8 needed; the offset is left as it was" "$dir/err.txt"
grep -q '"AudioOffset": *33' "$dir/data/settings.json"
echo "calibrate command: ok"
