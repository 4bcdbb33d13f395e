# A private X server for the desktop tests, on a display it picks itself.
#
#   xvfb_start    starts Xvfb in the current folder (xvfb.display, xvfb.log); sets XVFB_PID
#                 and XVFB_DISPLAY (":N"); status 1, with the server's last words on stderr,
#                 when it did not start within 20 s
#   kill "$XVFB_PID" stops it (the caller's cleanup does so)
#
# -noreset: by default the server resets when its last client leaves, and a program that
# connects during the reset cannot open the display (a run that ended just before the next
# one starts is such a last client).
XVFB_PID=""
XVFB_DISPLAY=""

xvfb_start() {
    Xvfb -displayfd 3 -noreset -screen 0 1280x1024x24 -nolisten tcp 3>xvfb.display \
        >xvfb.log 2>&1 </dev/null &
    XVFB_PID=$!
    local number=""
    for _ in $(seq 1 100); do
        number=$(tr -dc '0-9' <xvfb.display)
        [ -n "$number" ] && break
        sleep 0.2
    done
    if [ -z "$number" ]; then
        echo "xvfb.sh: Xvfb did not start: $(tail -n 3 xvfb.log)" >&2
        return 1
    fi
    XVFB_DISPLAY=":$number"
}
