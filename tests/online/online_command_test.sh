#!/bin/sh
# `cadence online leaderboard SONG`: a stage number or a board name shows that board; anything else is refused
# with a message before any sign-in, instead of looking up a board nobody writes.
set -eu
cadence=$1
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT

for name in "" 00 007 10000 "3 " Song_ Song_00 Song_x song_3; do
  if "$cadence" --data-dir "$dir/data" online leaderboard "$name" > "$dir/out" 2> "$dir/err"; then
    echo "accepted \"$name\""; exit 1
  fi
  if ! grep -q "\"$name\" is not a stage number (0 to 9999) or a board name such as Song_3" "$dir/err"; then
    echo "no reason given for \"$name\":"; cat "$dir/err"; exit 1
  fi
done
if [ -e "$dir/data" ]; then echo "signed in for a refused name"; exit 1; fi

for name in 0 3 Song_3 9999; do
  "$cadence" --data-dir "$dir/data" online leaderboard "$name" > "$dir/out" 2> "$dir/err"
  grep -q "^Song_${name#Song_}: top 10$" "$dir/out"
done
echo "online command: ok"
