#!/bin/bash
# The README's example commands work as written: on a copy of the source tree (as a fresh
# clone has it), every line of an indented block marked <!-- example --> runs from the top
# folder with ./run.sh building the program first, ends with status 0, and no report it
# names goes unprinted.
set -euo pipefail
source "$PELLMARK_SOURCE_DIR/tests/e2e/lib/common.sh"
e2e_tmpdir
cd "$E2E_TMP"
unset PELLMARK_DEBUG PELLMARK_TRACE PELLMARK_FAULTS PELLMARK_PROFILE PELLMARK_UI
export PELLMARK_PROFILE="$E2E_TMP/none.ini"  # the reader's own profile plays no part
export CUPS_SERVER="$E2E_TMP/no-cups.sock"   # nor the machine's queues

if ! git -C "$PELLMARK_SOURCE_DIR" rev-parse --git-dir >/dev/null 2>&1; then
    e2e_fail "the source tree" "a git checkout to copy as a clone has it" "$PELLMARK_SOURCE_DIR"
    e2e_finish
fi
# The tracked files as they stand in the working tree: what a clone of this commit holds.
mkdir clone
(cd "$PELLMARK_SOURCE_DIR" && git ls-files -z | tar --null -T - -cf -) | tar -xf - -C clone
cd clone

# One command per line; a line ending in a backslash goes on in the next.
python3 - README.md >examples.txt <<'PY'
import sys
lines = open(sys.argv[1], encoding="utf-8").read().split("\n")
i = 0
while i < len(lines):
    if lines[i].strip() != "<!-- example -->":
        i += 1
        continue
    i += 1
    while i < len(lines) and not lines[i].strip():
        i += 1
    command = ""
    while i < len(lines) and (lines[i].startswith("    ") or not lines[i].strip()):
        line = lines[i][4:]
        i += 1
        if not line.strip():
            continue
        if line.endswith("\\"):
            command += line[:-1] + " "
            continue
        print(command + line)
        command = ""
PY
count=$(wc -l <examples.txt)
if [[ $count -eq 0 ]]; then
    e2e_fail "README examples" "lines in blocks marked <!-- example -->" "none"
    e2e_finish
fi

set +e
timeout 1200 ./run.sh --version >build.out 2>&1
status=$?
set -e
assert_eq 0 "$status" "./run.sh builds the program on the copy (see $(tail -n 3 build.out))"

while IFS= read -r example; do
    set +e
    timeout 300 bash -o pipefail -c "$example" </dev/null >out.txt 2>err.txt
    status=$?
    set -e
    assert_eq 0 "$status" "README example [$example]: exit status ($(tail -c 300 err.txt))"
    for word in "no such report" "not printed" "cancelled"; do
        assert_not_contains "$(cat err.txt)" "$word" "README example [$example]: every report printed"
    done
done <examples.txt
e2e_finish
