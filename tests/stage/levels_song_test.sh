#!/bin/sh
# `cadence levels build` keeps a song's click track (its sound is content) and sets it to the level's tempo; the
# stage's song source is synced.
set -eu
cadence=$1
content=$2
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
mkdir -p "$dir/levels" "$dir/resources/Songs" "$dir/resources/Stages"
cp "$content/levels/stage1.level" "$dir/levels/"
echo '{"length": 5, "frequency": 8000, "clicks": {"bpm": 99, "hz": 700, "decay": 0.01, "level": 0.4}}' \
  > "$dir/resources/Songs/Stage1.clip.json"
"$cadence" --content "$dir" levels build > /dev/null
tr -d ' \n' < "$dir/resources/Songs/Stage1.clip.json" > "$dir/song.json"
grep -q '"bpm":150' "$dir/song.json"        # the level's bpm, as heard (the scroll makes up for its speed)
grep -q '"hz":700' "$dir/song.json"
grep -q '"frequency":8000' "$dir/song.json"
if grep -q '"length":5,' "$dir/song.json"; then echo "the length was not measured"; exit 1; fi
tr -d ' \n' < "$dir/resources/Stages/Stage1.json" | grep -q '"clip":"Songs/Stage1","play_on_awake":false,"synced":true'
echo "levels song: ok"
