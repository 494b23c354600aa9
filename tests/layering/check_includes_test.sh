#!/bin/sh
# The include check on a small tree with one forbidden include and one folder the table does not name: it must
# fail, name both, and say nothing of the allowed includes beside them.
here=$(dirname "$0")
out=$(sh "$here/check_includes.sh" "$here/data" "$here/data/table.txt")
rc=$?
fail() { echo "check_includes_test: $1"; echo "$out"; exit 1; }
[ $rc -ne 0 ] || fail "the check passed a tree with a forbidden include"
echo "$out" | grep -qx 'src/engine/bad.cpp:2: includes stage/z.h but src/engine may not include stage/' ||
  fail "the forbidden include is not reported with its file and line"
echo "$out" | grep -q '^src/newthing/a.h: its folder is not in ' || fail "the unnamed folder is not reported"
[ "$(echo "$out" | wc -l)" -eq 2 ] || fail "allowed includes were reported too"
echo "check_includes_test: ok"
