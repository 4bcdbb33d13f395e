#!/bin/bash
# A shared scheduler that restarts during a run (stopped for a few seconds, then started
# again on the same port with its queues and jobs): the reports sent while it is away wait for
# it and print once it is back; none is printed twice, and a report whose job could not be
# finished is kept. Judged at the capture backend: every report's text arrives at most once,
# and every deleted report's text arrived.
set -euo pipefail
source "$PELLMARK_SOURCE_DIR/tests/e2e/lib/common.sh"
source "$PELLMARK_SOURCE_DIR/tests/lib/cupsd_shared.sh"
e2e_need lpadmin cups-client
e2e_need python3 python3
e2e_tmpdir
dir=$E2E_TMP
cd "$dir"
: >profile.ini
export PELLMARK_PROFILE="$dir/profile.ini" HOME="$dir/home"
unset PELLMARK_FAULTS
cupsd_shared_start open ||
    e2e_missing "the shared scheduler (cupsd_shared.sh says why above; package cups-daemon)"
trap 'cupsd_shared_stop; rm -rf "$dir"' EXIT
cupsd_add_raw_queue Office
socket=$CUPS_SERVER

reports=()
for i in $(seq -w 1 30); do
    printf 'report number %s\n' "$i" >"r$i.txt"
    reports+=("r$i.txt")
done
CUPS_SERVER=$CUPSD_SHARED PELLMARK_DEBUG="$dir/log.txt" timeout 200 "$PELLMARK" -interactive=none \
    -printer_id=Office -disposition=scratch -raw "${reports[@]}" </dev/null >out.txt 2>err.txt &
runner=$!
# The scheduler goes away as soon as the first job exists, for four seconds.
for _ in $(seq 1 400); do
    [ -n "$(CUPS_SERVER=$socket lpstat -W all -o Office 2>/dev/null)" ] && break
    sleep 0.02
done
cupsd_shared_down
sleep 4
cupsd_shared_up
set +e
wait "$runner"
status=$?
set -e
assert_eq 0 "$status" "exit status (124 is a hang)"
assert_contains "$(cat log.txt)" "Waiting up to 30 s for the CUPS server $CUPSD_SHARED" \
    "the log says the run waited for the server"
assert_contains "$(cat log.txt)" "The CUPS server $CUPSD_SHARED answers again" \
    "the log says the server came back"

printed=0 kept=0
for r in "${reports[@]}"; do
    text=$(printf 'report number %s' "${r//[!0-9]/}")
    arrived=$(grep -l "$text" "$CUPSD_CAPTURE"/Office/job-* 2>/dev/null | grep -vc '\.args$' || true)
    [ "$arrived" -le 1 ] && e2e_pass || e2e_fail "$r: printed at most once" "0 or 1 jobs" "$arrived"
    if [ -e "$r" ]; then
        kept=$((kept + 1))
    else
        printed=$((printed + 1))
        assert_eq 1 "$arrived" "$r: deleted, so its job arrived"
    fi
done
# Only a report whose document was on its way when the server went may be kept.
[ "$kept" -le 1 ] && e2e_pass || e2e_fail "reports kept" "at most 1" "$kept (stderr: $(cat err.txt))"

e2e_finish
