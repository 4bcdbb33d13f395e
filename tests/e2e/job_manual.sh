#!/bin/bash
# `pellmark --help` and the manual page list the same options, in the same order and
# written the same way (-copies=n, -collate, -interactive[=none], --printers), and the page
# renders without a warning.
set -euo pipefail
source "$PELLMARK_SOURCE_DIR/tests/e2e/lib/common.sh"
e2e_tmpdir
cd "$E2E_TMP"
page="$PELLMARK_BUILD_DIR/man/pellmark.1"
if [[ ! -s "$page" ]]; then
    e2e_fail "the manual page" "$page (built by the pellmark_man target)" "missing"
    e2e_finish
fi

e2e_run --help
assert_eq 0 "$E2E_STATUS" "--help: exit status"
help_list=$(sed -n 's/^  \(-[^ ]*\).*/\1/p' <<<"$E2E_STDOUT")

# Every entry of the page's OPTIONS section is a .TP paragraph whose first line is the
# option: .B \-name, .BI \-name= value or .BR \-interactive [ =none ].
page_list=$(awk '
    /^\.SH / { options = ($2 == "OPTIONS") }
    options && tagged { line = $0; sub(/^\.B[IR]? /, "", line); gsub(/\\-/, "-", line)
                        gsub(/ /, "", line); print line }
    { tagged = options && $0 == ".TP" }' "$page")
assert_eq "$help_list" "$page_list" "--help and the manual page list the same options"
assert_contains "$help_list" "--printers" "the list holds the -- forms"
assert_contains "$help_list" "-copies=n" "the list holds options with their values"

warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null || true)
assert_eq "" "$warnings" "the page renders without a warning"
rendered=$(LC_ALL=C.UTF-8 MANWIDTH=80 man -l "$page" 2>/dev/null | col -b)
for key in quiet= cups_wait= pitch= format= codepage= oemcodepage= "EXIT STATUS" "-pitch takes fit"; do
    assert_contains "$rendered" "$key" "the page tells of $key"
done
e2e_finish
