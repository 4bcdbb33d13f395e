#!/bin/bash
# A shared print server that asks who the user is (a second private scheduler on 127.0.0.1
# with Basic authentication of a user made for the test). A run a host started, even one
# with a controlling terminal, never waits for a password: the job is refused at once, the
# report kept, and stderr names the server, the user and the cause. A person at the terminal
# is asked once per run, without echo, and the jobs then print; a wrong password is not
# asked again and keeps every report.
set -euo pipefail
source "$PELLMARK_SOURCE_DIR/tests/e2e/lib/common.sh"
source "$PELLMARK_SOURCE_DIR/tests/lib/cupsd_shared.sh"
if [ "$(id -u)" -ne 0 ]; then
    echo "SKIP: the test user of the password-asking server can only be made as root"
    exit 77
fi
e2e_need python3 python3
e2e_need useradd passwd
e2e_need lpadmin cups-client
e2e_tmpdir
dir=$E2E_TMP
cd "$dir"
unset PELLMARK_FAULTS
pty_answer() { python3 "$PELLMARK_SOURCE_DIR/tests/lib/pty_answer.py" "$@"; }

# Runs the table of rows against a server in MODE (jobs: creating a job asks; all: every
# request asks). The client is the test user through ~/.cups/client.conf.
run_rows() {
    local mode=$1
    cupsd_shared_start jobs ||
        e2e_missing "the password-asking scheduler (cupsd_shared.sh says why above; package cups-daemon)"
    trap 'cupsd_shared_stop; rm -rf "$dir"' EXIT
    cupsd_add_pdf_queue Office
    [ "$mode" = jobs ] || cupsd_shared_mode "$mode"
    mkdir -p home/.cups
    echo "User $CUPSD_USER" >home/.cups/client.conf
    export HOME="$dir/home" CUPS_SERVER=$CUPSD_SHARED PELLMARK_PROFILE="$dir/profile.ini"
    : >profile.ini
    local note how answer prompts printed
    # note | how the run is started | password typed | prompts seen | reports printed
    while IFS='|' read -r note how answer prompts printed; do
        [ -z "$note" ] && continue
        note="$mode: $note"
        printf 'first\n' >a.txt
        printf 'second\n' >b.txt
        local before after args="-printer_id=Office -disposition=scratch"
        before=$(find "$CUPSD_CAPTURE/Office" -name 'job-*' ! -name '*.args' | wc -l)
        case $how in
        host-terminal) # a host started from a terminal session: stdin and stdout redirected
            pty_answer --timeout 60 "Password for" -- sh -c \
                "exec \"$PELLMARK\" -interactive=none $args a.txt b.txt </dev/null >out.txt 2>err.txt" \
                >pty.txt ;;
        no-windows-at-terminal) # at a terminal, but the run asked for no windows
            pty_answer --timeout 60 "Password for" -- sh -c \
                "exec \"$PELLMARK\" -interactive=none $args a.txt b.txt 2>err.txt" >pty.txt ;;
        person) # a person at the terminal types the password
            pty_answer --timeout 60 --answer "${answer/@password@/$CUPSD_PASSWORD}" "Password for" -- \
                sh -c "exec \"$PELLMARK\" $args a.txt b.txt 2>err.txt" >pty.txt ;;
        esac
        assert_contains "$(tail -n 1 pty.txt)" "status=0" "$note: the run ends by itself (no hang)"
        assert_contains "$(cat pty.txt)" "prompts=$prompts" "$note: times asked for the password"
        assert_not_contains "$(cat pty.txt)" "$CUPSD_PASSWORD" "$note: the password is not echoed"
        after=$(find "$CUPSD_CAPTURE/Office" -name 'job-*' ! -name '*.args' | wc -l)
        for _ in $(seq 1 100); do
            [ $((after - before)) -ge "$printed" ] && break
            sleep 0.1
            after=$(find "$CUPSD_CAPTURE/Office" -name 'job-*' ! -name '*.args' | wc -l)
        done
        assert_eq "$printed" "$((after - before))" "$note: jobs that reached the printer"
        if [ "$printed" = 0 ]; then
            assert_file a.txt "$note: the first report is kept"
            assert_file b.txt "$note: the second report is kept"
            assert_contains "$(cat err.txt)" "the server $CUPSD_SHARED asks for a password (user $CUPSD_USER)" \
                "$note: stderr names the server, the user and the cause"
        else
            assert_no_file a.txt "$note: the first report is printed and deleted"
            assert_no_file b.txt "$note: the second report is printed and deleted"
        fi
    done
    cupsd_shared_stop
    trap 'rm -rf "$dir"' EXIT
}

run_rows jobs <<'TABLE'
a host with a terminal session, no windows|host-terminal||0|0
windows off at a terminal: nobody is asked|no-windows-at-terminal||0|0
a person types the password: asked once for two reports|person|@password@|1|2
a wrong password: asked once, both reports kept|person|wrong|1|0
TABLE
run_rows all <<'TABLE'
every request asks, a host: nothing waits|host-terminal||0|0
every request asks, a person: asked once for the whole run|person|@password@|1|2
TABLE

e2e_finish
