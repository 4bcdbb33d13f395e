#!/bin/bash
# The user's default printer on a CUPS server that does not answer is a printer that cannot be
# opened: the "Can't Open Printer" box (its default answer without windows), a line naming
# the server, the report kept, and no PDF file in the report's folder. Only where no print
# service is set up at all does the built-in PDF printer stand in as the default.
set -euo pipefail
source "$PELLMARK_SOURCE_DIR/tests/e2e/lib/common.sh"
e2e_tmpdir
dir=$E2E_TMP
cd "$dir"
: >profile.ini
export PELLMARK_PROFILE="$dir/profile.ini" HOME="$dir/home"
unset PELLMARK_FAULTS LPDEST PRINTER
mkdir -p home/.cups
# A port nothing listens on, and a socket file nothing listens on (a scheduler that stopped).
port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
python3 -c 'import socket, sys; s = socket.socket(socket.AF_UNIX); s.bind(sys.argv[1])' "$dir/stale.sock"

# note | CUPS_SERVER | LPDEST | the user's lpoptions Default | printed to a PDF? | server named
while IFS='|' read -r note server lpdest lpdefault pdf named; do
    [ -z "$note" ] && continue
    server=${server/@dir@/$dir}
    server=${server/@port@/$port}
    named=${named/@dir@/$dir}
    named=${named/@port@/$port}
    rm -f r.pdf home/.cups/lpoptions
    [ -n "$lpdefault" ] && echo "Default $lpdefault" >home/.cups/lpoptions
    printf 'line\n' >r.txt
    if [ "$server" = unset ] && [ -S /run/cups/cups.sock ]; then
        e2e_skip "$note: this machine has a local scheduler's socket"
        continue
    fi
    set +e
    if [ "$server" = unset ]; then server_env=(-u CUPS_SERVER); else server_env=(CUPS_SERVER="$server"); fi
    env "${server_env[@]}" ${lpdest:+LPDEST=$lpdest} timeout 60 "$PELLMARK" -interactive=none \
        -disposition=scratch r.txt </dev/null >out.txt 2>err.txt
    status=$?
    set -e
    assert_eq 0 "$status" "$note: exit status (124 is a hang)"
    if [ "$pdf" = yes ]; then
        assert_file r.pdf "$note: the built-in PDF printer wrote the report"
        assert_no_file r.txt "$note: printed, so SCRATCH deleted the report"
    else
        assert_no_file r.pdf "$note: no PDF file in the report's place"
        assert_file r.txt "$note: the report is kept"
        assert_contains "$(cat err.txt)" "Can't Open Printer" "$note: the box that any unopenable printer gives"
        assert_contains "$(cat err.txt)" "CUPS server $named, which does not answer" "$note: stderr names the server"
    fi
done <<'TABLE'
a server host that does not answer|127.0.0.1:@port@|||no|127.0.0.1:@port@
a local scheduler that stopped (its socket is left)|@dir@/stale.sock|||no|@dir@/stale.sock
LPDEST names a queue, no scheduler installed|@dir@/none.sock|Office||no|@dir@/none.sock
the user's lpoptions name a default, no scheduler|@dir@/none.sock||Office/draft|no|@dir@/none.sock
no print service at all: the built-in PDF printer|@dir@/none.sock|||yes|
no server named and no local socket (libcups falls back to localhost)|unset|||yes|
TABLE

e2e_finish
