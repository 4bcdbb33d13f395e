#!/bin/bash
# ./test.sh's own bookkeeping, run on a stand-in tree: a tiny CMake project whose tests pass,
# fail or skip (exit 77) as each row says, and stages that print their own count line or just
# exit. Skips are counted from CTest and from the stages, printed, and fail the run unless
# PELLMARK_ALLOW_SKIP=1; every step has a row in the summary table; the last line is
# "N passed, N failed".
set -euo pipefail
source "$PELLMARK_SOURCE_DIR/tests/e2e/lib/common.sh"
e2e_need cmake cmake
e2e_need ctest cmake
e2e_tmpdir
cd "$E2E_TMP"

# make_tree CTEST-ROWS STAGE-ROWS: a fresh tree. CTEST-ROWS are NAME:STATUS words (a test
# that exits STATUS); STAGE-ROWS are NAME:STATUS:LINE entries separated by ";" (a stage that
# prints LINE, when not empty, and exits STATUS).
make_tree() {
    rm -rf tree
    mkdir -p tree/scripts tree/tests/stages
    cp "$PELLMARK_SOURCE_DIR/test.sh" tree/
    printf '#!/bin/sh\nexit 0\n' >tree/scripts/deps.sh
    chmod +x tree/scripts/deps.sh
    cat >tree/CMakeLists.txt <<'CMAKE'
cmake_minimum_required(VERSION 3.16)
project(stand_in NONE)
enable_testing()
file(STRINGS ${CMAKE_SOURCE_DIR}/tests.txt rows)
foreach(row ${rows})
  string(REPLACE ":" ";" parts ${row})
  list(GET parts 0 name)
  list(GET parts 1 status)
  add_test(NAME ${name} COMMAND sh -c "echo SKIP: ${name} cannot run here; exit ${status}")
  set_tests_properties(${name} PROPERTIES SKIP_RETURN_CODE 77)
endforeach()
CMAKE
    tr ' ' '\n' <<<"$1" >tree/tests.txt
    local entry name status line
    IFS=';' read -ra entries <<<"$2"
    for entry in "${entries[@]}"; do
        IFS=: read -r name status line <<<"$entry"
        printf 'echo "checking %s"\n[ -n "%s" ] && echo "%s"\nexit %s\n' \
            "$name" "$line" "$line" "$status" >"tree/tests/stages/$name.sh"
    done
}

# The summary table's row for STEP: "passed failed skipped".
table_row() { awk -v s="$2" '$1 == s && NF == 5 { print $2, $3, $4 }' "$1"; }

# ctest rows | stage rows | allow skips | exit status | last line | table rows step=p f s | note
while IFS='|' read -r tests stages allow want_status want_last rows note; do
    make_tree "$tests" "$stages"
    failures_before=$E2E_FAILURES
    set +e
    PELLMARK_ALLOW_SKIP=$allow bash tree/test.sh >out.txt 2>&1
    status=$?
    set -e
    assert_eq "$want_status" "$status" "$note: exit status"
    assert_eq "$want_last" "$(tail -n 1 out.txt)" "$note: last line"
    for row in $rows; do
        step=${row%%=*}
        assert_eq "$(tr , ' ' <<<"${row#*=}")" "$(table_row out.txt "$step")" "$note: table row $step"
    done
    if grep -q ':77' <<<"$tests"; then
        assert_contains "$(cat out.txt)" "cannot run here" "$note: the skip's reason is shown"
    fi
    [ "$E2E_FAILURES" -eq "$failures_before" ] || { echo "--- test.sh said:"; tail -n 25 out.txt; }
done <<'ROWS'
a:0 b:0|s1:0:|0|0|8 passed, 0 failed|ctest=2,0,0 ctest-asan=2,0,0 s1=1,0,0 build=1,0,0 deps=1,0,0|all pass: a stage without a count line is one pass
a:0 b:1|s1:0:|0|1|6 passed, 2 failed|ctest=1,1,0 ctest-asan=1,1,0|a failing test fails the run
a:0 b:77|s1:0:|0|1|6 passed, 2 failed|ctest=1,0,1 ctest-asan=1,0,1|a skipped test fails the run when skips are not allowed
a:0 b:77|s1:0:|1|0|6 passed, 0 failed|ctest=1,0,1|PELLMARK_ALLOW_SKIP=1 lets skips pass
a:0|s1:77:|0|1|5 passed, 1 failed|s1=0,0,1|a stage exiting 77 is one skip
a:0|s1:0:s1 stage: 5 passed, 0 failed, 2 skipped;s2:0:|0|1|11 passed, 2 failed|s1=5,0,2 s2=1,0,0|a stage's count line gives its counts
a:0|s1:0:s1 stage: 5 passed, 0 failed, 2 skipped|1|0|10 passed, 0 failed|s1=5,0,2|a stage's skips allowed
a:0|s1:1:s1 stage: 5 passed, 0 failed, 0 skipped|0|1|10 passed, 1 failed|s1=5,1,0|a stage exiting 1 fails even when its line says none failed
a:0|s1:1:|0|1|5 passed, 1 failed|s1=0,1,0|a stage exiting 1 without a count line is one failure
ROWS

e2e_finish
