#!/usr/bin/env bash
# A private CUPS scheduler shared over TCP on 127.0.0.1, as an office print server is: it
# listens on a loopback port besides its socket, and may ask who the user is (Basic
# authentication of a user made for the test) or be reached over TLS only. Built on cupsd.sh
# (source this file instead of it; every cupsd.sh call works the same).
#
#   cupsd_shared_start MODE    MODE: open (no password), jobs (creating a job needs the test
#                              user's password), all (every request does). Makes the test
#                              user first (auth modes). Exports CUPSD_SHARED=127.0.0.1:PORT,
#                              CUPSD_PORT, CUPSD_USER and CUPSD_PASSWORD; CUPS_SERVER stays the
#                              scheduler's socket, so lpadmin and lpstat work unasked. The
#                              scheduler makes a self-signed certificate for 127.0.0.1 on first
#                              use (in $CUPSD_DIR/conf/ssl); a client forces TLS with
#                              CUPS_ENCRYPTION=Required.
#   cupsd_shared_mode MODE     changes the mode: writes the configuration again and restarts
#                              the scheduler (same port, queues and jobs). In mode all even
#                              lpadmin is asked, so add queues first, then change to all.
#   cupsd_shared_stop          stops the scheduler and removes the test user (also on exit)
#   cupsd_restart              stops and starts the same scheduler again (same port, queues,
#                              jobs); cupsd_shared_down / cupsd_shared_up do the halves.
# Needs root for the user (useradd, chpasswd, userdel); the user's name is pmcups<PID>.

source "$(dirname "${BASH_SOURCE[0]}")/cupsd.sh"
# cupsd.sh's configuration writer, kept under another name: ours replaces its cupsd.conf.
eval "cupsd_base_write_config() $(declare -f cupsd_write_config | tail -n +2)"

CUPSD_SHARED_MODE=open
CUPSD_USER=""
CUPSD_PASSWORD=""

# A free TCP port on the loopback interface.
cupsd_free_port() {
    python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'
}

# cupsd.sh's configuration, plus the loopback listener and the policy of the mode.
cupsd_write_config() {
    local dir=$1
    cupsd_base_write_config "$dir"
    mkdir -p "$dir/conf/ssl"
    local limit="" everything=""
    case $CUPSD_SHARED_MODE in
    jobs) limit="Create-Job Print-Job Print-URI Validate-Job Send-Document" ;;
    all) everything=1 ;;
    esac
    {
        echo "Listen $dir/sock"
        echo "Listen 127.0.0.1:$CUPSD_PORT"
        # The certificate is made for this name, the one clients use, in ServerRoot/ssl.
        echo "ServerName 127.0.0.1"
        echo "ServerAlias *"
        cat <<'CONF'
LogLevel debug
MaxLogSize 0
Browsing No
BrowseLocalProtocols none
WebInterface No
DefaultShared Yes
PreserveJobFiles Yes
PreserveJobHistory Yes
DefaultAuthType Basic
<Location />
  Order allow,deny
  Allow all
CONF
        [ -n "$everything" ] && printf '  AuthType Basic\n  Require user %s\n' "$CUPSD_USER"
        cat <<'CONF'
</Location>
<Policy default>
  JobPrivateAccess all
  JobPrivateValues none
  SubscriptionPrivateAccess all
  SubscriptionPrivateValues none
CONF
        if [ -n "$limit" ]; then
            printf '  <Limit %s>\n    AuthType Basic\n    Require user %s\n    Order allow,deny\n    Allow all\n  </Limit>\n' \
                "$limit" "$CUPSD_USER"
        fi
        cat <<'CONF'
  <Limit All>
    Order allow,deny
    Allow all
  </Limit>
</Policy>
CONF
    } >"$dir/conf/cupsd.conf"
}

cupsd_make_user() {
    CUPSD_USER=pmcups$$
    CUPSD_PASSWORD="pw-$RANDOM-$RANDOM"
    if ! id "$CUPSD_USER" >/dev/null 2>&1; then
        useradd --no-create-home --shell /usr/sbin/nologin "$CUPSD_USER" || return 1
    fi
    echo "$CUPSD_USER:$CUPSD_PASSWORD" | chpasswd || return 1
    CUPSD_USER_MADE=1
}

cupsd_shared_start() {
    CUPSD_SHARED_MODE=${1:-open}
    if [ "$(id -u)" -ne 0 ]; then
        echo "cupsd_shared.sh: making the test user needs root" >&2
        return 1
    fi
    if [ "$CUPSD_SHARED_MODE" != open ]; then cupsd_make_user || return 1; fi
    CUPSD_PORT=$(cupsd_free_port) || return 1
    export CUPSD_PORT CUPSD_SHARED=127.0.0.1:$CUPSD_PORT CUPSD_USER CUPSD_PASSWORD
    cupsd_start || return 1
    trap cupsd_shared_stop EXIT
    trap 'cupsd_shared_stop; exit 130' INT TERM HUP PIPE
    cupsd_wait_port
}

# Waits until the loopback port answers (up to 10 s).
cupsd_wait_port() {
    local i
    for i in $(seq 1 100); do
        if CUPS_SERVER=$CUPSD_SHARED lpstat -r >/dev/null 2>&1; then return 0; fi
        sleep 0.1
    done
    echo "cupsd_shared.sh: the scheduler does not answer on $CUPSD_SHARED" >&2
    return 1
}

cupsd_shared_stop() {
    cupsd_stop
    if [ -n "${CUPSD_USER_MADE:-}" ]; then
        userdel "$CUPSD_USER" 2>/dev/null || true
        CUPSD_USER_MADE=""
    fi
}

# Stops the scheduler, keeping its folder, queues and jobs.
cupsd_shared_down() {
    [ -n "$CUPSD_PID" ] || return 0
    kill "$CUPSD_PID" 2>/dev/null || true
    wait "$CUPSD_PID" 2>/dev/null || true
    CUPSD_PID=""
}

# Starts the stopped scheduler again on the same port and folder.
cupsd_shared_up() {
    cupsd -f -c "$CUPSD_DIR/conf/cupsd.conf" -s "$CUPSD_DIR/conf/cups-files.conf" \
        >>"$CUPSD_DIR/log/cupsd.out" 2>&1 </dev/null &
    CUPSD_PID=$!
    cupsd_wait_port
}

cupsd_restart() { cupsd_shared_down && cupsd_shared_up; }

cupsd_shared_mode() {
    CUPSD_SHARED_MODE=$1
    if [ "$CUPSD_SHARED_MODE" != open ] && [ -z "$CUPSD_USER" ]; then cupsd_make_user || return 1; fi
    cupsd_shared_down
    cupsd_write_config "$CUPSD_DIR"
    cupsd_shared_up
}
