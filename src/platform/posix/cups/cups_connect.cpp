// The scheduler connection: one short attempt per process when the scheduler is down.
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <mutex>
#include <string>

#include "cups/cups_client.h"
#include "cups/cups_internal.h"
#include "core/termination.h"

namespace {

// How long a connection attempt may take: long enough for a remote scheduler on a LAN,
// short enough that a report run without a print service does not seem to hang.
constexpr int kConnectMilliseconds = 3000;

thread_local DWORD last_error = ERROR_SUCCESS;
// The scheduler's status message of the last failed request; longer ones are cut.
thread_local char last_reason[512];

// The server that was found down, so later calls answer at once. Guarded by `down_lock`.
// The answer is remembered for a few seconds only: long enough that a run of reports does not
// wait on a dead server for each lookup, short enough that Retry in a box finds a server that
// came back.
constexpr time_t kDownSeconds = 10;
std::mutex down_lock;
std::string down_server;
time_t down_since = 0;
std::atomic<bool> any_down{false};

void mark_down(const char *server);

// A read or write that outlasts the connection's timeout fails instead of waiting on, and a
// scheduler that stopped answering counts as down, so later calls do not wait on it again.
int give_up(http_t *, void *) {
    mark_down(cupsServer());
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
    if (!any_down.load()) return false;
    std::lock_guard<std::mutex> hold(down_lock);
    return down_server == server && time(nullptr) - down_since < kDownSeconds;
}

void mark_down(const char *server) {
    std::lock_guard<std::mutex> hold(down_lock);
    down_server = server;
    down_since = time(nullptr);
    any_down.store(true);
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
    {
        std::lock_guard<std::mutex> hold(down_lock);
        down_server.clear();
        any_down.store(false);
    }
    cupsSetServer(nullptr);
}

http_t *cups_connect(double io_seconds) {
    const char *server = cupsServer();
    if (known_down(server)) {
        cups_set_error(RPC_S_SERVER_UNAVAILABLE);
        return nullptr;
    }
    http_t *http = httpConnect2(server, ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1,
                                kConnectMilliseconds, nullptr);
    if (!http) {
        mark_down(server);
        cups_set_error(RPC_S_SERVER_UNAVAILABLE);
        return nullptr;
    }
    if (!cups_tls_trusted(http)) {  // a server that cannot be trusted is not used at all
        httpClose(http);
        cups_set_error(ERROR_ACCESS_DENIED);
        cups_set_reason(cups_tls_refusal());
        return nullptr;
    }
    httpSetTimeout(http, io_seconds, give_up, nullptr);
    cups_password_install();
    return http;
}

http_t *cups_reconnect(double io_seconds) {
    const char *server = cupsServer();
    http_t *http = httpConnect2(server, ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1,
                                kConnectMilliseconds, nullptr);
    if (!http) {
        cups_set_error(RPC_S_SERVER_UNAVAILABLE);
        return nullptr;
    }
    if (!cups_tls_trusted(http)) {  // a server that cannot be trusted is not used at all
        httpClose(http);
        cups_set_error(ERROR_ACCESS_DENIED);
        cups_set_reason(cups_tls_refusal());
        return nullptr;
    }
    {
        std::lock_guard<std::mutex> hold(down_lock);
        if (down_server == server) {
            down_server.clear();
            any_down.store(false);
        }
    }
    httpSetTimeout(http, io_seconds, give_up, nullptr);
    cups_password_install();
    return http;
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
    if (known_down(cupsServer())) code = RPC_S_SERVER_UNAVAILABLE;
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
