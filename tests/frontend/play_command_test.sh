#!/bin/sh
# `cadence play --headless`: the game from its first scene with a line per scene load and per button press, the
# same lines for the same script, log lines only with --trace, and a bad script refused with its line named.
set -eu
cadence=$1
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT

# An English device: the title asks for consent half a second after it opens and stands still until answered.
export LC_ALL=en_US.UTF-8 LANG=en_US.UTF-8
printf '160 click-on Canvas/Consent/Agree\n170 click-on Canvas/Touch\n300 quit\n' > "$dir/road.txt"
"$cadence" --data-dir "$dir/a" play --headless --input "$dir/road.txt" > "$dir/a.out" 2> "$dir/a.err"
"$cadence" --data-dir "$dir/b" play --headless --input "$dir/road.txt" > "$dir/b.out" 2> "$dir/b.err"
cmp "$dir/a.out" "$dir/b.out"
for line in "0 scene 0 Logo" "120 scene 1 Title" "160 click Canvas/Consent/Agree" "170 click Canvas/Touch" "290 scene 2 FirstChoice" \
            "ended after 300 frames (quit)"; do
  grep -qx "$line" "$dir/a.out" || { echo "missing \"$line\""; cat "$dir/a.out" "$dir/a.err"; exit 1; }
done
if grep -q " log " "$dir/a.out"; then echo "log lines without --trace"; exit 1; fi

"$cadence" --data-dir "$dir/c" play --headless --frames 125 --trace > "$dir/c.out"
grep -qx "120 log \[info\] logo end" "$dir/c.out" || { echo "no traced log line"; cat "$dir/c.out"; exit 1; }
grep -qx "ended after 125 frames" "$dir/c.out"

printf '5 click-on Nowhere\n10 bogus\n' > "$dir/bad.txt"
if "$cadence" --data-dir "$dir/d" play --headless --input "$dir/bad.txt" > /dev/null 2> "$dir/bad.err"; then
  echo "a bad script was taken"; exit 1
fi
grep -q "line 2" "$dir/bad.err"
echo "play command: ok"
