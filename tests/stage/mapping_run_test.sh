#!/bin/sh
# A designer's mapping run, end to end: presses played along in the mapping scene are charted, the chart becomes a
# stage through `cadence levels build`, and the perfect bot clears that stage with every note it charted.
set -eu
cadence=$1
content=$2
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
# Two presses a beat (at 120 beats a minute, 30 frames), a jump every fourth beat.
frame=300
beat=0
while [ $beat -lt 40 ]; do
  if [ $((beat % 4)) -eq 3 ]; then echo "$frame tap X"; else echo "$frame tap C"; fi
  echo "$((frame + 15)) tap Z"
  frame=$((frame + 30))
  beat=$((beat + 1))
done > "$dir/taps.txt"
"$cadence" --data-dir "$dir/data" stage --scene Mapping --replay "$dir/taps.txt" > "$dir/mapping.txt"
chart="$dir/data/charts/Mapped.level"
test -s "$chart"
notes=$(sed -n '/^slots/,$p' "$chart" | tr -cd 'ET' | wc -c)
walls=$(sed -n '/^slots/,$p' "$chart" | tr -cd 'W' | wc -c)
[ "$notes" -ge 60 ] || { echo "the chart holds $notes notes"; cat "$chart"; exit 1; }
[ "$walls" -ge 5 ] || { echo "the chart holds $walls jumps"; cat "$chart"; exit 1; }

# The chart takes stage 0's place in a copy of the content.
cp -r "$content" "$dir/content"
sed 's/^name .*/name Stage0/' "$chart" > "$dir/content/levels/stage0.level"
"$cadence" --content "$dir/content" levels build > /dev/null
"$cadence" --content "$dir/content" --data-dir "$dir/play" stage --stage 0 --bot perfect --json > "$dir/run.json"
tr -d ' \n' < "$dir/run.json" > "$dir/run.txt"
grep -q '"end":"clear"' "$dir/run.txt" || { cat "$dir/run.json"; exit 1; }
grep -q "\"cool\":\"$notes\"" "$dir/run.txt" || { echo "$notes notes charted"; cat "$dir/run.json"; exit 1; }
grep -q '"miss":"0"' "$dir/run.txt" || { cat "$dir/run.json"; exit 1; }
echo "mapping run: ok ($notes notes, $walls jumps)"
