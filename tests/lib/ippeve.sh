#!/usr/bin/env bash
# IPP Everywhere printers on loopback for tests: real network printers (ippeveprinter) that
# keep every document they receive together with the job's attributes, and driverless
# queues for them on the private scheduler of tests/lib/cupsd.sh. Nothing leaves the machine:
# the printers listen on localhost, and the D-Bus system bus and the avahi daemon that
# ippeveprinter needs to start are private to the test (avahi runs on the loopback interface
# only, in its own mount namespace so that its /run files never meet the machine's).
#
# Source it (also under `set -euo pipefail`) and call:
#   ippeve_start                start the private bus and avahi daemon; exports IPPEVE_DIR
#                               and DBUS_SYSTEM_BUS_ADDRESS. Everything is stopped when the
#                               shell exits: it sets the EXIT, INT, TERM and HUP traps to stop
#                               its own daemons and then the scheduler of cupsd.sh, so call it
#                               after cupsd_start; a script that sets its own traps afterwards
#                               calls ippeve_stop (and cupsd_stop) from them.
#   ippeve_add_printer NAME KIND
#                               start printer NAME on a free port of 127.0.0.1; KIND is `pdf`
#                               (takes application/pdf, PWG raster and Apple raster) or
#                               `raster` (PWG raster and Apple raster only)
#   ippeve_uri NAME             print the printer's URI (ipp://localhost:PORT/ipp/print)
#   ippeve_add_queue QUEUE NAME add a driverless queue (`lpadmin -m everywhere`) for printer
#                               NAME on the scheduler started by cupsd_start
#   ippeve_wait_document NAME [N] [SECONDS]
#                               wait (default 30 s) until printer NAME has received its N-th
#                               document (default 1) in full; print the document's path
#   ippeve_stop                 stop the printers and daemons and remove IPPEVE_DIR; safe to
#                               call twice
# Where things are, for printer NAME:
#   $IPPEVE_DIR/NAME/spool/     the documents it received, named JOB-TITLE.EXT (.pdf, .pwg
#                               or .urf), in the form the printer was sent
#   DOCUMENT.attrs              beside each document once it arrived whole: the job's
#                               attributes, one `IPP_NAME=value` line each (IPP_COPIES=2,
#                               IPP_MEDIA_COL={media-size={x-dimension=21000 ...}...},
#                               IPP_SIDES, IPP_MULTIPLE_DOCUMENT_HANDLING, IPP_JOB_NAME ...)
#                               plus CONTENT_TYPE=the document's format
#   $IPPEVE_DIR/NAME/log        the printer's own log (-vv)
# Every function fails (status 1, reason on stderr naming the missing program and its
# package) when a component is missing or does not come up.

IPPEVE_DIR=""
IPPEVE_PIDS=()

# Fails naming the first of the programs the printers need that is not installed.
ippeve_check_programs() {
    command -v avahi-daemon >/dev/null 2>&1 || PATH=$PATH:/usr/sbin:/sbin
    local entry
    for entry in ippeveprinter:cups-ipp-utils ipptool:cups-ipp-utils dbus-daemon:dbus \
        avahi-daemon:avahi-daemon unshare:util-linux python3:python3; do
        if ! command -v "${entry%%:*}" >/dev/null 2>&1; then
            echo "ippeve.sh: ${entry%%:*} is not installed (package ${entry#*:})" >&2
            return 1
        fi
    done
}

# Waits up to SECONDS for the file to appear; fails when process PID ended first.
ippeve_wait_file() {
    local file=$1 pid=$2 seconds=$3 i
    for i in $(seq 1 $((seconds * 10))); do
        [ -e "$file" ] && return 0
        kill -0 "$pid" 2>/dev/null || return 1
        sleep 0.1
    done
    return 1
}

ippeve_cleanup() {
    ippeve_stop
    if declare -F cupsd_stop >/dev/null; then cupsd_stop; fi
}

ippeve_start() {
    ippeve_check_programs || return 1
    # Short: the bus socket path must fit a sockaddr_un.
    IPPEVE_DIR=$(mktemp -d /tmp/pmeve.XXXXXX) || return 1
    chmod 0755 "$IPPEVE_DIR"
    export IPPEVE_DIR
    trap ippeve_cleanup EXIT
    trap 'ippeve_cleanup; exit 130' INT TERM HUP
    local dir=$IPPEVE_DIR
    mkdir -p "$dir/dbus" "$dir/avahi"
    # The system bus's own policy (so avahi may own its name), on a socket of ours, in the
    # foreground, as the user running the test.
    sed -e "s#<listen>.*</listen>#<listen>unix:path=$dir/dbus/system_bus_socket</listen>#" \
        -e 's#<pidfile>.*</pidfile>##' -e 's#<user>messagebus</user>##' -e 's#<fork/>##' \
        -e 's#<syslog/>##' \
        -e 's#<includedir>system.d</includedir>#<includedir>/usr/share/dbus-1/system.d</includedir>#' \
        -e 's#<include ignore_missing="yes">/etc/dbus-1/system.conf</include>##' \
        /usr/share/dbus-1/system.conf >"$dir/dbus/system.conf" || return 1
    dbus-daemon --config-file="$dir/dbus/system.conf" --nofork --nopidfile \
        >"$dir/dbus/log" 2>&1 </dev/null &
    IPPEVE_PIDS+=($!)
    export DBUS_SYSTEM_BUS_ADDRESS=unix:path=$dir/dbus/system_bus_socket
    if ! ippeve_wait_file "$dir/dbus/system_bus_socket" "$!" 10; then
        echo "ippeve.sh: the private D-Bus system bus did not start; its log:" >&2
        tail -n 20 "$dir/dbus/log" >&2
        return 1
    fi
    cat >"$dir/avahi/avahi-daemon.conf" <<CONF
[server]
allow-interfaces=lo
use-ipv4=yes
use-ipv6=no
enable-dbus=yes
[wide-area]
enable-wide-area=no
[publish]
publish-addresses=no
publish-hinfo=no
publish-workstation=no
publish-domain=no
CONF
    # avahi-daemon keeps its pid file and socket in /run/avahi-daemon: a private /run lets
    # several tests (and the machine's own daemon) run side by side.
    local ns=(unshare -m)
    [ "$(id -u)" -ne 0 ] && ns=(unshare -r -m)
    "${ns[@]}" sh -c 'mount -t tmpfs tmpfs /run && exec avahi-daemon -f "$1" --no-chroot --no-rlimits --no-drop-root' \
        avahi "$dir/avahi/avahi-daemon.conf" >"$dir/avahi/log" 2>&1 </dev/null &
    IPPEVE_PIDS+=($!)
    local i
    for i in $(seq 1 100); do
        grep -q "Server startup complete" "$dir/avahi/log" 2>/dev/null && return 0
        kill -0 "$!" 2>/dev/null || break
        sleep 0.1
    done
    echo "ippeve.sh: the private avahi daemon did not start; its log:" >&2
    tail -n 20 "$dir/avahi/log" >&2
    return 1
}

# A free TCP port on 127.0.0.1 (the system picks it).
ippeve_free_port() {
    python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'
}

ippeve_add_printer() {
    local name=$1 kind=$2 formats
    case $kind in
    pdf) formats=application/pdf,image/pwg-raster,image/urf ;;
    raster) formats=image/pwg-raster,image/urf ;;
    *) echo "ippeve.sh: unknown printer kind $kind (pdf or raster)" >&2; return 2 ;;
    esac
    if [ -z "$IPPEVE_DIR" ]; then
        echo "ippeve.sh: call ippeve_start first" >&2
        return 1
    fi
    local dir=$IPPEVE_DIR/$name
    mkdir -p "$dir/spool" || return 1
    # Run for each document: keeps the job's attributes beside it, written whole.
    cat >"$dir/keep-attrs" <<'SH'
#!/bin/sh
{ env | grep -E '^(IPP_|CONTENT_TYPE=)' | sort; } >"$1.attrs.part" && mv "$1.attrs.part" "$1.attrs"
SH
    chmod 0755 "$dir/keep-attrs"
    local try port pid
    # Another process may take the port between our look and the printer's bind: try again.
    for try in 1 2 3; do
        port=$(ippeve_free_port) || return 1
        ippeveprinter -vv -r off -n localhost -p "$port" -d "$dir/spool" -k -2 -f "$formats" \
            -c "$dir/keep-attrs" -m "Eve $kind" "$name" >"$dir/log" 2>&1 </dev/null &
        pid=$!
        IPPEVE_PIDS+=($pid)
        echo "$port" >"$dir/port"
        local i
        for i in $(seq 1 100); do
            if ipptool -q "ipp://localhost:$port/ipp/print" get-printer-attributes.test \
                >/dev/null 2>&1; then
                return 0
            fi
            kill -0 "$pid" 2>/dev/null || break
            sleep 0.1
        done
        kill "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    done
    echo "ippeve.sh: printer $name did not start; its log:" >&2
    tail -n 20 "$dir/log" >&2
    return 1
}

ippeve_uri() {
    local port
    port=$(cat "$IPPEVE_DIR/$1/port" 2>/dev/null) || {
        echo "ippeve.sh: no printer $1" >&2
        return 1
    }
    echo "ipp://localhost:$port/ipp/print"
}

ippeve_add_queue() {
    local uri
    uri=$(ippeve_uri "$2") || return 1
    if [ -z "${CUPS_SERVER:-}" ]; then
        echo "ippeve.sh: no private scheduler (call cupsd_start first)" >&2
        return 1
    fi
    lpadmin -p "$1" -E -v "$uri" -m everywhere
}

ippeve_wait_document() {
    local name=$1 n=${2:-1} seconds=${3:-30} i attrs
    for i in $(seq 1 $((seconds * 10))); do
        # Documents are named after the printer's job number, which counts up from 1.
        attrs=$(cd "$IPPEVE_DIR/$name/spool" 2>/dev/null && ls -1 -- *.attrs 2>/dev/null |
            sort -n | sed -n "${n}p")
        if [ -n "$attrs" ]; then
            echo "$IPPEVE_DIR/$name/spool/${attrs%.attrs}"
            return 0
        fi
        sleep 0.1
    done
    echo "ippeve.sh: printer $name did not receive document $n in ${seconds}s; its log:" >&2
    tail -n 20 "$IPPEVE_DIR/$name/log" >&2
    if [ -n "${CUPSD_DIR:-}" ]; then
        echo "ippeve.sh: scheduler log:" >&2
        grep -E '\[Job [0-9]+\]' "$CUPSD_DIR/log/error_log" 2>/dev/null | tail -n 20 >&2
    fi
    return 1
}

ippeve_stop() {
    local pid
    for pid in "${IPPEVE_PIDS[@]}"; do kill "$pid" 2>/dev/null || true; done
    for pid in "${IPPEVE_PIDS[@]}"; do
        local i
        for i in $(seq 1 30); do
            kill -0 "$pid" 2>/dev/null || break
            sleep 0.1
        done
        kill -9 "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    done
    IPPEVE_PIDS=()
    if [ -n "$IPPEVE_DIR" ] && [ -z "${IPPEVE_KEEP:-}" ]; then rm -rf "$IPPEVE_DIR"; fi
    IPPEVE_DIR=""
}
