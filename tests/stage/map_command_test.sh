#!/bin/sh
# `cadence map`: the two-block example is written byte for byte and read back; a damaged file, an unknown kind or
# a name with a folder fails, and a failed step leaves the saved map as it was.
set -eu
cadence=$1
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
run() { "$cadence" --data-dir "$dir" map "$@" 2> "$dir/stderr.log"; }
expect_fail() {
  if run "$@" > /dev/null; then echo "cadence map $* succeeded"; exit 1; fi
}

run Two place 14 15 save > /dev/null
printf '%s' '{"blockList":[{"type":14,"enemys":[]},{"type":15,"enemys":[]}]}' > "$dir/expected.json"
cmp "$dir/maps/Two.json" "$dir/expected.json"
run Two load show > "$dir/shown.txt"
printf '0 MStart\n9 Empty\n' | cmp - "$dir/shown.txt"
run Three place 14 15 16 clear save > /dev/null
printf '%s' '{"blockList":[]}' | cmp - "$dir/maps/Three.json"

expect_fail Two load place 18 save
expect_fail Two place -1 save
expect_fail ../Two save
expect_fail 'a\b' save
cmp "$dir/maps/Two.json" "$dir/expected.json"
printf '{"blockList":[{"type":14' > "$dir/maps/Bad.json"
expect_fail Bad load save
grep -q "Bad.json" "$dir/stderr.log"
printf '{"blockList":[{"type":14' | cmp - "$dir/maps/Bad.json"
[ ! -e "$dir/Two.json" ]
