#!/bin/sh
# `cadence shot`: writes a PNG of the asked size, keeps the debug lines in cadence.log in the data folder and off the
# terminal (unless --verbose), and refuses a bad size or an unknown scene with a message and a failure.
set -eu
cadence=$1
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT

"$cadence" --data-dir "$dir/data" shot --scene Stage --frame 300 --size 640x360 --out "$dir/stage.png" 2> "$dir/quiet.err"
# A PNG signature, then the IHDR chunk with the width and the height.
[ "$(head -c 8 "$dir/stage.png" | od -An -tx1 | tr -d ' \n')" = "89504e470d0a1a0a" ]
[ "$(dd if="$dir/stage.png" bs=1 skip=16 count=8 2>/dev/null | od -An -tx1 | tr -d ' \n')" = "0000028000000168" ]
grep -q "^\[info\] musicstart" "$dir/data/cadence.log"
if grep -q "^\[info\]" "$dir/quiet.err"; then echo "debug lines reached the terminal"; cat "$dir/quiet.err"; exit 1; fi

"$cadence" --verbose --data-dir "$dir/data" shot --scene Stage --frame 300 --size 640x360 --out "$dir/again.png" 2> "$dir/loud.err"
grep -q "^\[info\] musicstart" "$dir/loud.err"

if "$cadence" --data-dir "$dir/data" shot --scene Stage --size 640 --out "$dir/bad.png" 2> "$dir/bad.err"; then
  echo "a bad size was accepted"; exit 1
fi
grep -q "WIDTHxHEIGHT" "$dir/bad.err"
if "$cadence" --data-dir "$dir/data" shot --scene Nowhere --out "$dir/bad.png" 2> "$dir/bad.err"; then
  echo "an unknown scene was accepted"; exit 1
fi
grep -q 'no scene "Nowhere"' "$dir/bad.err"
[ ! -e "$dir/bad.png" ]
echo "shot command: ok"
