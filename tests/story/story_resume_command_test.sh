#!/bin/sh
# `cadence story --save-at` and `--load` in separate processes: the save the game writes is read by `cadence saves
# dump`; the run that loads it prints what followed the save in the run that wrote it, to the same stats and
# stage. A hand-broken record is refused; a damaged save file is kept aside and the list starts empty.
set -eu
cadence=$1
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT

"$cadence" --data-dir "$dir" --seed 7 story --story 1 --choices 1 --save-at 3 > "$dir/a.txt"
grep -q "^saved: place 0 of the save list$" "$dir/a.txt"
"$cadence" saves dump "$dir/saved_games.gd" > "$dir/saves.json"
grep -q '"current_scene": "Story"' "$dir/saves.json"
grep -q '"current_conv": "Story1/' "$dir/saves.json"

"$cadence" --data-dir "$dir" --seed 7 story --load 0 --choices 1 > "$dir/b.txt"
tail -n +4 "$dir/a.txt" | grep -v "^saved: " > "$dir/a_tail.txt"
diff "$dir/a_tail.txt" "$dir/b.txt"
grep -q "^end: the story finished$" "$dir/b.txt"

# A node index the conversation does not have: refused, and the log says why.
sed 's/"current_conv_node": [0-9]*/"current_conv_node": 999/' "$dir/saves.json" | "$cadence" saves write "$dir/saved_games.gd" 2> /dev/null
if "$cadence" --data-dir "$dir" story --load 0 > /dev/null 2> "$dir/broken.err"; then
  echo "loaded a broken save"; exit 1
fi
grep -q "could not be loaded" "$dir/broken.err"
grep -q "Load refused, the story stays where it is: node 999 is outside the conversation" "$dir/cadence.log"

printf 'not a save file' > "$dir/saved_games.gd"
if "$cadence" --data-dir "$dir" story --load 0 > /dev/null 2> "$dir/damaged.err"; then
  echo "loaded from a damaged file"; exit 1
fi
grep -q "no save at place 0 of the save list (it has 0)" "$dir/damaged.err"
[ "$(cat "$dir/saved_games.gd.damaged")" = "not a save file" ]
[ ! -e "$dir/saved_games.gd" ]
grep -q "Exception loading save file, kept it aside as $dir/saved_games.gd.damaged" "$dir/cadence.log"
