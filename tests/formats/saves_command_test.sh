#!/bin/sh
# `cadence saves`: dump a runtime-written save file, write it back from that JSON, dump again and
# get the same text; damaged input fails with a message and leaves the file alone.
set -eu
cadence=$1
data=$2
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT

"$cadence" saves dump "$data/mono_saves.gd" > "$dir/first.json"
"$cadence" saves write "$dir/saved_games.gd" < "$dir/first.json" 2> "$dir/write.log"
grep -q "wrote 3 saves" "$dir/write.log"
"$cadence" saves dump "$dir/saved_games.gd" > "$dir/second.json"
cmp "$dir/first.json" "$dir/second.json"

cp "$dir/saved_games.gd" "$dir/kept.gd"
if echo '[{"current_scene": 5}]' | "$cadence" saves write "$dir/saved_games.gd" 2> "$dir/bad.log"; then
  echo "accepted a bad save"; exit 1
fi
grep -q "standard input: \[0\].current_scene: expected a string" "$dir/bad.log"
cmp "$dir/saved_games.gd" "$dir/kept.gd"

head -c 100 "$data/mono_saves.gd" > "$dir/cut.gd"
if "$cadence" saves dump "$dir/cut.gd" > /dev/null 2> "$dir/cut.log"; then
  echo "dumped a truncated save"; exit 1
fi
grep -q "cut.gd: save file: byte" "$dir/cut.log"
echo "saves command: ok"
