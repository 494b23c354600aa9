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
# A key given twice is refused, not settled by whichever the reader keeps.
if echo '[{"current_scene": "a", "current_scene": "b"}]' | "$cadence" saves write "$dir/saved_games.gd" 2> "$dir/twice.log"; then
  echo "accepted a key given twice"; exit 1
fi
grep -q 'standard input: \[0\]: the key "current_scene" appears twice' "$dir/twice.log"
cmp "$dir/saved_games.gd" "$dir/kept.gd"

# A folder is named as one, not read as a file of absurd size.
if "$cadence" saves dump "$dir" > /dev/null 2> "$dir/folder.log"; then
  echo "dumped a folder"; exit 1
fi
grep -q "is a directory" "$dir/folder.log"

# Writing onto a symbolic link writes the file it points to and keeps the link.
mkdir "$dir/synced"
cp "$dir/kept.gd" "$dir/synced/real.gd"
ln -s synced/real.gd "$dir/link.gd"
echo '[{"current_scene": "through the link"}]' | "$cadence" saves write "$dir/link.gd" 2> /dev/null
test -L "$dir/link.gd"
"$cadence" saves dump "$dir/synced/real.gd" | grep -q '"current_scene": "through the link"'
echo "saves command: ok"
