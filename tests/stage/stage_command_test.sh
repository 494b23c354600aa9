#!/bin/sh
# `cadence stage`: a replay recorded again writes the same input, a failed recording still prints the result (and
# fails), a replay signed in to the built-in backend plays exactly as it does offline, and the debug lines go to
# cadence.log in the data folder, not to the terminal.
set -eu
cadence=$1
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
run() { "$cadence" --data-dir "$dir/data" stage "$@" 2> "$dir/stderr.log"; }

run --bot sloppy --seed 5 --record "$dir/first.txt" > "$dir/first.out"
grep -q "^Clear:" "$dir/first.out"
grep -q "^\[info\] musicstart" "$dir/data/cadence.log"
if grep -q "^\[info\]" "$dir/stderr.log"; then echo "debug lines reached the terminal"; cat "$dir/stderr.log"; exit 1; fi
run --replay "$dir/first.txt" --record "$dir/again.txt" > "$dir/again.out"
cmp "$dir/first.out" "$dir/again.out"
cmp "$dir/first.txt" "$dir/again.txt"

mkdir "$dir/not-a-file"
if run --replay "$dir/first.txt" --record "$dir/not-a-file" > "$dir/failed.out"; then
  echo "a failed recording was reported as success"; exit 1
fi
cmp "$dir/first.out" "$dir/failed.out"
grep -q "the run's input was not recorded" "$dir/stderr.log"

run --online --replay "$dir/first.txt" > "$dir/online.out"
if grep -q "not signed in" "$dir/stderr.log"; then cat "$dir/stderr.log"; exit 1; fi
cmp "$dir/first.out" "$dir/online.out"
echo "stage command: ok"
