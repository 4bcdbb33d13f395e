#!/bin/bash
# A shared print server reached over TLS only (Encryption Required, from the environment or
# the user's client.conf) prints; a certificate libcups does not trust under the user's
# settings (no self-signed roots, no trust on first use) fails the report before anything is
# sent, with the cause on stderr, the report kept.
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
unset PELLMARK_FAULTS CUPS_ENCRYPTION
cupsd_shared_start open ||
    e2e_missing "the shared scheduler (cupsd_shared.sh says why above; package cups-daemon)"
trap 'cupsd_shared_stop; rm -rf "$dir"' EXIT
cupsd_add_pdf_queue Office
server=$CUPSD_SHARED

# note | CUPS_ENCRYPTION | client.conf lines (\n between) | printed?
while IFS='|' read -r note encryption conf printed; do
    [ -z "$note" ] && continue
    rm -rf home
    mkdir -p home/.cups
    printf "$conf" >home/.cups/client.conf
    printf 'a report\n' >r.txt
    before=$(grep -c 'Connection now encrypted' "$CUPSD_DIR/log/error_log" || true)
    jobs_before=$(find "$CUPSD_CAPTURE/Office" -name 'job-*' ! -name '*.args' | wc -l)
    set +e
    env CUPS_SERVER="$server" ${encryption:+CUPS_ENCRYPTION=$encryption} timeout 60 "$PELLMARK" \
        -interactive=none -printer_id=Office -disposition=scratch r.txt </dev/null >out.txt 2>err.txt
    status=$?
    set -e
    assert_eq 0 "$status" "$note: exit status (124 is a hang)"
    after=$(grep -c 'Connection now encrypted' "$CUPSD_DIR/log/error_log" || true)
    jobs_after=$(find "$CUPSD_CAPTURE/Office" -name 'job-*' ! -name '*.args' | wc -l)
    if [ "$printed" = yes ]; then
        assert_no_file r.txt "$note: printed and deleted"
        assert_eq 1 "$((jobs_after - jobs_before))" "$note: the job reached the printer"
        [ "$after" -gt "$before" ] && e2e_pass ||
            e2e_fail "$note: the scheduler saw encrypted connections" "more than $before" "$after"
        # One connection for the lookups and one for the job: one handshake each.
        [ $((after - before)) -le 2 ] && e2e_pass ||
            e2e_fail "$note: TLS handshakes for one report" "at most 2" "$((after - before))"
    else
        assert_file r.txt "$note: the report is kept"
        assert_eq 0 "$((jobs_after - jobs_before))" "$note: nothing reached the printer"
        assert_contains "$(cat err.txt)" "the certificate of the server $server is refused" \
            "$note: stderr names the server and the cause"
    fi
done <<'ROWS'
CUPS_ENCRYPTION=Required: printed over TLS|Required||yes
Encryption Required in client.conf: printed over TLS||Encryption Required\n|yes
a self-signed certificate the user does not accept|Required|AllowAnyRoot No\nTrustOnFirstUse No\n|no
ROWS

e2e_finish
