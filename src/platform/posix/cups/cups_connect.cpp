// The scheduler connection: one short attempt per process when the scheduler is down.
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <mutex>

#include "cups/cups_client.h"
#include "cups/cups_internal.h"
#include "core/termination.h"
#include "diag/debug_log.h"
#include "user/dialog_notice.h"

namespace {

// How long a connection attempt may take: long enough for a remote scheduler on a LAN,
// short enough that a report run without a print service does not seem to hang.
constexpr int kConnectMilliseconds = 3000;

thread_local DWORD last_error = ERROR_SUCCESS;
// The scheduler's status message of the last failed request; longer ones are cut.
thread_local char last_reason[512];

// What the run knows of each server it asked, keyed by its address ("host:port" or the
// socket's path), so that a server found down is answered for at once by later calls while
// the others are still asked. Guarded by `states_lock`. A "down" answer is remembered for a
// few seconds only: long enough that a run of reports does not wait on a dead server for
// each lookup, short enough that Retry in a box finds a server that came back.
constexpr time_t kDownSeconds = 10;
// A server that answered earlier in the run and now refuses is taken to be restarting (an
// upgrade, a reload): connections are tried again for this long from its first refusal.
constexpr time_t kRestartSeconds = 30;
struct ServerState {
    char server[256];
    bool answered;        // it answered earlier in this run
    bool down;            // its last attempt failed
    time_t down_since;    // the first failure of this outage
    time_t down_checked;  // the last failed attempt
};
constexpr int kStatesLimit = 16;
std::mutex states_lock;
ServerState states[kStatesLimit];
int state_count = 0;
std::atomic<int> down_count{0};

// The calling thread's server, as the states and the logs name it.
void current_server(char *out, size_t size) { cups_server_label(out, size); }

// The state of `server`, made when new (the oldest one gives way when the table is full).
// Called with states_lock held.
ServerState *state_of(const char *server) {
    for (int i = 0; i < state_count; i++)
        if (strcmp(states[i].server, server) == 0) return &states[i];
    if (state_count == kStatesLimit) {
        if (states[0].down) down_count--;
        memmove(&states[0], &states[1], sizeof states[0] * (kStatesLimit - 1));
        state_count--;
    }
    ServerState *s = &states[state_count++];
    memset(s, 0, sizeof *s);
    cups_copy_text(s->server, sizeof s->server, server);
    return s;
}

void mark_down(const char *server);

// A read or write that outlasts the connection's timeout fails instead of waiting on, and a
// scheduler that stopped answering counts as down, so later calls do not wait on it again.
int give_up(http_t *, void *) {
    char server[256];
    current_server(server, sizeof server);
    mark_down(server);
    return 0;
}

// The timeout of an interruptible connection: called about once a second while a read or
// write waits (user data: the allowed seconds without activity). Ends the wait at once for a
// termination signal, and like give_up once the connection was idle for the whole time.
int give_up_or_wait(http_t *http, void *seconds) {
    if (termination_pending()) return 0;
    if (time(nullptr) - httpGetActivity(http) < (time_t)(intptr_t)seconds) return 1;
    return give_up(http, nullptr);
}

bool known_down(const char *server) {
    if (down_count.load() == 0) return false;
    std::lock_guard<std::mutex> hold(states_lock);
    ServerState *s = state_of(server);
    return s->down && time(nullptr) - s->down_checked < kDownSeconds;
}

void mark_down(const char *server) {
    std::lock_guard<std::mutex> hold(states_lock);
    ServerState *s = state_of(server);
    if (!s->down) {
        s->down = true;
        s->down_since = time(nullptr);
        down_count++;
    }
    s->down_checked = time(nullptr);
}

void mark_up(const char *server) {
    std::lock_guard<std::mutex> hold(states_lock);
    ServerState *s = state_of(server);
    s->answered = true;
    if (s->down) {
        s->down = false;
        down_count--;
    }
}

// Whether `server` answered earlier in this run and has been refusing for less than the
// restart time.
bool restarting(const char *server) {
    std::lock_guard<std::mutex> hold(states_lock);
    ServerState *s = state_of(server);
    return s->answered && s->down && time(nullptr) - s->down_since < kRestartSeconds;
}

// One connection attempt to the calling thread's server.
http_t *attempt() {
    return httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1,
                        kConnectMilliseconds, nullptr);
}

// Tries `server` again about once a second while it is restarting; the log and the progress
// box (or a notice of its own, see dialog_notice.h) say what the run waits for. Null when it did
// not come back in time or the run is ending.
http_t *wait_for_restart(const char *server) {
    const char *label = server;
    DebugPrintf("Waiting up to %d s for the CUPS server %s, which refuses connections\n",
                (int)kRestartSeconds, label);
    char text[300];
    snprintf(text, sizeof text, "waiting for %s", label);
    dialog_notice(text);
    http_t *http = nullptr;
    while (!http && restarting(server) && !termination_pending()) {
        struct timespec second = {1, 0};
        nanosleep(&second, nullptr);
        dialog_notice_pump();
        http = attempt();
        if (!http) mark_down(server);
    }
    dialog_notice_end();
    DebugPrintf("The CUPS server %s %s\n", label, http ? "answers again" : "did not come back");
    return http;
}

// A connection that was made: trusted (or refused for its certificate), timed, with the
// run's password callback. Null when its certificate is refused.
http_t *ready(http_t *http, const char *server, double io_seconds) {
    if (!cups_tls_trusted(http)) {  // a server that cannot be trusted is not used at all
        httpClose(http);
        cups_set_error(ERROR_ACCESS_DENIED);
        cups_set_reason(cups_tls_refusal());
        return nullptr;
    }
    mark_up(server);
    httpSetTimeout(http, io_seconds, give_up, nullptr);
    cups_password_install();
    return http;
}

}  // namespace

// Returns the calling thread's last recorded code: why the last failed call failed.
DWORD cups_last_error() { return last_error; }

void cups_set_error(DWORD code) {
    last_error = code;
    last_reason[0] = '\0';
}

const char *cups_last_reason() { return last_reason; }

void cups_set_reason(const char *reason) {
    cups_copy_text(last_reason, sizeof last_reason, reason);
}

void cups_copy_text(char *dst, size_t size, const char *src) {
    if (size == 0) return;
    if (!src) src = "";
    size_t n = strnlen(src, size - 1);
    memcpy(dst, src, n);
    dst[n] = '\0';
}

void cups_server_name(char *out, size_t size) { cups_server_label(out, size); }

// Forgets a cached "scheduler down" answer and makes libcups read CUPS_SERVER and
// client.conf again: for a caller that knows the print service was (re)started.
void cups_client_reset() {
    cups_query_release_all();
    {
        std::lock_guard<std::mutex> hold(states_lock);
        for (int i = 0; i < state_count; i++) states[i].down = false;
        down_count.store(0);
    }
    cupsSetServer(nullptr);
}

http_t *cups_connect(double io_seconds) {
    char server[256];
    current_server(server, sizeof server);
    http_t *http = nullptr;
    if (!known_down(server)) {
        http = attempt();
        if (!http) mark_down(server);
    }
    if (!http && restarting(server)) http = wait_for_restart(server);
    if (!http) {
        cups_set_error(RPC_S_SERVER_UNAVAILABLE);
        return nullptr;
    }
    return ready(http, server, io_seconds);
}

http_t *cups_reconnect(double io_seconds) {
    char server[256];
    current_server(server, sizeof server);
    http_t *http = attempt();
    if (!http) {
        cups_set_error(RPC_S_SERVER_UNAVAILABLE);
        return nullptr;
    }
    return ready(http, server, io_seconds);
}

void cups_connection_interruptible(http_t *http, double io_seconds) {
    httpSetTimeout(http, 1.0, give_up_or_wait, (void *)(intptr_t)io_seconds);
}

DWORD cups_set_error_from_ipp() {
    DWORD code = ERROR_GEN_FAILURE;
    switch (cupsLastError()) {
        case IPP_STATUS_ERROR_NOT_FOUND:
            code = ERROR_INVALID_PRINTER_NAME;
            break;
        case IPP_STATUS_ERROR_FORBIDDEN:
        case IPP_STATUS_ERROR_NOT_AUTHORIZED:
        case IPP_STATUS_ERROR_NOT_AUTHENTICATED:
        case IPP_STATUS_ERROR_CUPS_AUTHENTICATION_CANCELED:  // no password was given
            code = ERROR_ACCESS_DENIED;
            break;
        case IPP_STATUS_ERROR_NOT_ACCEPTING_JOBS:  // the queue was told to reject jobs
            code = ERROR_NOT_READY;
            break;
        case IPP_STATUS_ERROR_SERVICE_UNAVAILABLE:
            code = RPC_S_SERVER_UNAVAILABLE;
            break;
        case IPP_STATUS_ERROR_REQUEST_ENTITY:  // the scheduler had no room for the document
            code = ERROR_DISK_FULL;
            break;
        default:
            break;
    }
    // The request failed because the scheduler stopped answering (see give_up).
    char server[256];
    current_server(server, sizeof server);
    if (known_down(server)) code = RPC_S_SERVER_UNAVAILABLE;
    cups_set_error(code);
    // A request refused for want of a password says so, naming the server and the user.
    if (code == ERROR_ACCESS_DENIED && cups_password_refusal()[0]) {
        cups_copy_text(last_reason, sizeof last_reason, cups_password_refusal());
        return code;
    }
    // The scheduler's message with its status keyword, which names the case exactly
    // ("client-error-not-accepting-jobs"); snprintf cuts a long message to the slot.
    const char *message = cupsLastErrorString();
    const char *status = ippErrorString(cupsLastError());
    if (message && *message && strcmp(message, status) != 0)
        snprintf(last_reason, sizeof last_reason, "%s (%s)", message, status);
    else
        cups_copy_text(last_reason, sizeof last_reason, status);
    return code;
}

namespace {

// The run's connections for queries on this thread (lookups, media, defaults), one per
// server: kept open, so that a server is asked for a password, or a TLS handshake made, once
// rather than for every step. Closed when the thread (or the process) ends.
struct SharedConnection {
    char server[256];
    http_t *http;
};
struct SharedConnections {
    SharedConnection slots[kStatesLimit] = {};
    ~SharedConnections() {
        for (SharedConnection &slot : slots)
            if (slot.http) httpClose(slot.http);
    }
};
thread_local SharedConnections shared;

// The slot that holds connection `http`, or null.
SharedConnection *slot_holding(http_t *http) {
    if (!http) return nullptr;
    for (SharedConnection &slot : shared.slots)
        if (slot.http == http) return &slot;
    return nullptr;
}

// The slot of `server`: its own, else a free one, else (more servers than slots) the first,
// whose connection is closed.
SharedConnection *slot_for(const char *server) {
    SharedConnection *free_slot = nullptr;
    for (SharedConnection &slot : shared.slots) {
        if (slot.http && strcmp(slot.server, server) == 0) return &slot;
        if (!slot.http && !free_slot) free_slot = &slot;
    }
    SharedConnection *slot = free_slot ? free_slot : &shared.slots[0];
    if (slot->http) httpClose(slot->http);
    slot->http = nullptr;
    cups_copy_text(slot->server, sizeof slot->server, server);
    return slot;
}

}  // namespace

bool cups_transport_failed(http_t *http) {
    if (!http) return true;
    ipp_status_t status = cupsLastError();
    bool failed = httpError(http) != 0 || status == IPP_STATUS_ERROR_SERVICE_UNAVAILABLE ||
                  status == IPP_STATUS_ERROR_INTERNAL;
    if (failed) {
        char server[256];
        current_server(server, sizeof server);
        mark_down(server);
    }
    return failed;
}

ipp_t *cups_do_request(http_t **http, ipp_t *request, double io_seconds) {
    ipp_t *again = ippNew();
    ippCopyAttributes(again, request, 0, nullptr, nullptr);
    ippSetOperation(again, ippGetOperation(request));
    ippSetRequestId(again, ippGetRequestId(request));
    ipp_t *response = cupsDoRequest(*http, request, "/");
    if (response || !cups_transport_failed(*http)) {
        ippDelete(again);
        return response;
    }
    // The connection went while the request was under way: once more over a new one, which
    // waits for a server that is restarting.
    SharedConnection *slot = slot_holding(*http);
    httpClose(*http);
    if (slot) slot->http = nullptr;
    *http = cups_connect(io_seconds);
    if (slot) slot->http = *http;
    if (!*http) {
        ippDelete(again);
        return nullptr;
    }
    return cupsDoRequest(*http, again, "/");
}

http_t *cups_query_connect(double io_seconds) {
    char server[256];
    current_server(server, sizeof server);
    SharedConnection *slot = slot_for(server);
    if (slot->http && httpError(slot->http) == 0) {
        httpSetTimeout(slot->http, io_seconds, give_up, nullptr);
        cups_password_install();
        return slot->http;
    }
    if (slot->http) httpClose(slot->http);
    slot->http = cups_connect(io_seconds);
    return slot->http;
}

void cups_query_release_all() {
    for (SharedConnection &slot : shared.slots) {
        if (slot.http) httpClose(slot.http);
        slot.http = nullptr;
    }
}

void cups_query_release(http_t *http) {
    if (!http || slot_holding(http)) return;
    httpClose(http);
}
