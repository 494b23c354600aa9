#!/bin/sh
# Fails when a source file includes a folder its own folder may not (the table says which may), or lives in a
# folder the table does not name. Usage: check_includes.sh ROOT TABLE (ROOT holds src/, tests/, bench/, fuzz/).
# Test data folders (*/data/*) hold no code of ours and are skipped.
root=$1
table=$2
[ -d "$root" ] && [ -f "$table" ] || { echo "usage: check_includes.sh ROOT TABLE" >&2; exit 2; }
table=$(cd "$(dirname "$table")" && pwd)/$(basename "$table")
cd "$root" || exit 2
for top in src tests bench fuzz; do
  [ -d "$top" ] && find "$top" \( -name '*.h' -o -name '*.cpp' \) ! -path '*/data/*'
done | sort | xargs grep -H -n '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' /dev/null |
awk -v table="$table" '
  BEGIN {
    while ((getline line < table) > 0) {
      sub(/#.*/, "", line)
      if (line !~ /:/) continue
      folder = line; sub(/:.*/, "", folder); gsub(/[[:space:]]/, "", folder)
      rest = line; sub(/^[^:]*:/, "", rest)
      known[folder] = 1
      n = split(rest, names, /[[:space:]]+/)
      for (i = 1; i <= n; i++) if (names[i] != "") allowed[folder, names[i]] = 1
    }
    bad = 0
  }
  {
    # file:line:#include "dir/name.h"
    file = $0; sub(/:.*/, "", file)
    rest = substr($0, length(file) + 2); lineno = rest; sub(/:.*/, "", lineno)
    target = $0; sub(/^[^"]*"/, "", target); sub(/".*/, "", target)
    if (target !~ /\//) next  # a header beside the file, or a test support header
    dir = target; sub(/\/.*/, "", dir)
    # The longest folder the table names that holds the file: "src/stage" for src/stage/state/judgement.h.
    split(file, parts, "/")
    folder = ""
    if ((parts[1] "/" parts[2]) in known) folder = parts[1] "/" parts[2]
    else if (parts[1] in known) folder = parts[1]
    if (folder == "") {
      if (!(file in reported)) print file ": its folder is not in " table
      reported[file] = 1; bad = 1; next
    }
    own = folder; sub(/.*\//, "", own)
    if (dir == own || (folder, dir) in allowed) next
    print file ":" lineno ": includes " target " but " folder " may not include " dir "/"
    bad = 1
  }
  END { exit bad }
'
