#!/bin/bash
# SCRATCH and the scheduler's last word: a report printed on a CUPS queue is deleted only once
# the scheduler says its job completed. A job it aborts (the printer failed), one that is
# cancelled, and one still held when the wait ends keep their reports, and the log names the
# job, its state and the reasons. Several reports are sent before the run waits, so there is
# one wait for all of them.
set -euo pipefail
source "$PELLMARK_SOURCE_DIR/tests/e2e/lib/common.sh"
source "$PELLMARK_SOURCE_DIR/tests/lib/cupsd.sh"
e2e_tmpdir
dir=$E2E_TMP
cd "$dir"
export PELLMARK_PROFILE="$dir/profile.ini"
unset PELLMARK_FAULTS
e2e_need lpadmin cups-client
cupsd_start || e2e_missing "a private CUPS scheduler (cupsd.sh says why above; package cups-daemon)"
trap 'cupsd_stop; rm -rf "$dir"' EXIT
cupsd_add_pdf_queue Office
# A printer that fails every job: its backend cannot write, and the queue aborts the job.
cupsd_add_pdf_queue Broken
lpadmin -p Broken -v capture:/nonexistent/folder -o printer-error-policy=abort-job
# A queue whose jobs wait until someone releases them.
cupsd_add_pdf_queue Held
lpadmin -p Held -o job-hold-until-default=indefinite

run() {  # run WAIT ARGS...: one run with [pellmark] cups_wait=WAIT ("" for no entry)
    local wait=$1
    shift
    if [ -n "$wait" ]; then printf '[pellmark]\ncups_wait=%s\n' "$wait" >profile.ini; else : >profile.ini; fi
    rm -f log.txt
    set +e
    PELLMARK_DEBUG="$dir/log.txt" timeout 120 "$PELLMARK" -interactive=none -disposition=scratch \
        "$@" </dev/null >stdout.txt 2>stderr.txt
    E2E_STATUS=$?
    set -e
}

# Table: note | cups_wait | queue | report kept? | text the log and stderr must hold
while IFS='|' read -r note wait queue kept says; do
    [ -z "$note" ] && continue
    printf 'line one\nline two\n' >r.txt
    run "$wait" -printer_id="$queue" r.txt
    assert_eq 0 "$E2E_STATUS" "$note: exit status (124 is a hang)"
    if [ "$kept" = yes ]; then
        assert_file r.txt "$note: the report is kept"
        assert_contains "$(cat stderr.txt)" "Kept r.txt: job " "$note: stderr says it was kept"
        assert_contains "$(cat log.txt)" "$says" "$note: the log says why"
        assert_contains "$(cat stderr.txt)" "$says" "$note: stderr says why"
    else
        assert_no_file r.txt "$note: the report is deleted"
        assert_contains "$(cat log.txt)" "$says" "$note: the log says so"
    fi
done <<'TABLE'
completed job: deleted once the scheduler says so||Office|no|printed: deleting r.txt
the printer fails and the scheduler aborts the job|20|Broken|yes|did not print: aborted
a held job is not done when the wait ends|2|Held|yes|was not done when the wait ended: pending-held (job-hold-until-specified)
cups_wait=0 does not wait and keeps the report|0|Held|yes|cups_wait is 0
TABLE

# A job cancelled on the scheduler while the run waits for it.
cancel -a Held
printf 'line\n' >r.txt
run 60 -printer_id=Held r.txt &
runner=$!
for _ in $(seq 1 100); do
    [ -n "$(lpstat -o Held 2>/dev/null)" ] && break
    sleep 0.1
done
cancel -a Held
wait "$runner" || true
cancel -a Held
assert_file r.txt "cancelled job: the report is kept"
assert_contains "$(cat stderr.txt)" "did not print: canceled" "cancelled job: stderr names the state"

# Two reports on a held queue: both are sent, then one wait covers both.
printf 'one\n' >a.txt
printf 'two\n' >b.txt
run 2 -printer_id=Held a.txt b.txt
assert_eq 2 "$(lpstat -o Held | wc -l)" "two reports: both jobs reached the scheduler"
assert_eq 1 "$(grep -c '^Waiting up to 2 s for 2 jobs' log.txt)" "two reports: one wait for both"
assert_file a.txt "two reports: the first is kept"
assert_file b.txt "two reports: the second is kept"
cancel -a Held

e2e_finish
