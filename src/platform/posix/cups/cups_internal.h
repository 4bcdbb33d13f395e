// Shared plumbing of the CUPS client files: the scheduler connection and the error slot.
#pragma once

#include <cups/cups.h>

#include "win32_types.h"

// Opens a connection to the scheduler that libcups names (CUPS_SERVER, client.conf, the
// local socket). Returns null at once when an earlier attempt in this process found the
// scheduler down, or after a short connect timeout; the error slot then holds
// RPC_S_SERVER_UNAVAILABLE. `io_seconds` bounds each later read or write on the connection.
http_t *cups_connect(double io_seconds);

// As cups_connect, but tries even when the scheduler was found down earlier in the run (one
// short attempt); a scheduler that answers counts as up again.
http_t *cups_reconnect(double io_seconds);

// Lets a termination signal end any wait of `http` within about a second (the connection
// of a document body, whose job is cancelled over a fresh connection afterwards).
void cups_connection_interruptible(http_t *http, double io_seconds);

// Records the Win32 code that cups_last_error() reports on this thread.
void cups_set_error(DWORD code);

// Sets the scheduler's words that cups_last_reason() reports (after cups_set_error).
void cups_set_reason(const char *reason);

// Maps the status of the last IPP request on this thread to a Win32 code and records it.
DWORD cups_set_error_from_ipp();

// Copies `src` into `dst` of `size` bytes, truncating and always terminating.
void cups_copy_text(char *dst, size_t size, const char *src);

struct CupsQueue;

// Splits "queue/instance" into the queue (copied into `queue`, cut to size) and the
// instance, which is returned (null when the name has none).
const char *cups_split_dest(const char *name, char *queue, size_t size);

// The destination of `name` ("queue" or "queue/instance") with the lpoptions files applied,
// as libcups' destination API gives it; null when unknown. Free with cupsFreeDests(1, dest).
cups_dest_t *cups_named_dest(http_t *http, const char *name);

// Applies the destination's lpoptions (of `instance`, or of the queue itself when null) to
// the queue's defaults and names it "queue/instance". False, with ERROR_INVALID_PRINTER_NAME,
// when the instance is not defined.
bool cups_apply_dest(CupsQueue *q, const char *instance);

// Installs the run's password callback on the calling thread (libcups keeps one per thread)
// and clears the thread's last refusal. Called before every connection is used.
void cups_password_install();

// Why the last request on this thread went without a password ("the server … asks for a
// password (user …): …"), or "" when no password was refused.
const char *cups_password_refusal();

// The server libcups asks, as people name it: "host:port" or the socket's path.
void cups_server_label(char *out, size_t size);

// Checks paper of width x length (hundredths of mm) against what destination `dest_name`
// supports (its media-col-database / media-supported, through libcups' destination API).
// 1: supported, with the destination's name for it in `media`; 0: the destination lists no
// paper of that size (the error slot then holds ERROR_NOT_SUPPORTED and a reason that names
// the papers it has); -1: the destination cannot tell.
int cups_fit_media(http_t *http, const char *dest_name, int width_hmm, int length_hmm, char *media,
                   size_t media_size);

// Whether the server's certificate on an encrypted connection is one libcups trusts under the
// user's settings (true for a connection without TLS). When not, the refusal is said once
// per server on stderr and in the log, and cups_tls_refusal() tells it.
bool cups_tls_trusted(http_t *http);

// Why the last connection on this thread was refused for its certificate, or "".
const char *cups_tls_refusal();

// Whether the last request on `http` failed because the connection failed (refused, reset,
// closed) rather than by the server's answer; such a server counts as down.
bool cups_transport_failed(http_t *http);

// cupsDoRequest on *http (the request is freed), made once more over a new connection when the
// connection failed under it; a server that is restarting is waited for (cups_connect). *http
// may then be another connection, or null when none could be made (httpClose takes null).
ipp_t *cups_do_request(http_t **http, ipp_t *request, double io_seconds);

// The calling thread's connection for queries, kept for the run and made again (as
// cups_connect makes it) when it failed; null when the server cannot be reached. Give it back
// with cups_query_release, never httpClose.
http_t *cups_query_connect(double io_seconds);

// Gives back a connection from cups_query_connect (or closes any other, null included).
void cups_query_release(http_t *http);

// Closes the calling thread's query connection (the server may be another one now).
void cups_query_release_all();

// The servers the profile's "[pellmark] servers=HOST[:PORT],…" adds (their count, the server
// libcups finds itself included when named there).
int cups_added_server_count();

// The added server at `index`: its name as the profile writes it and its address
// ("host:port"). False past the end, and for an entry that is the server libcups finds.
bool cups_added_server(int index, char *shown, size_t shown_size, char *address,
                       size_t address_size);

// Parts a destination name "queue[/instance]@server" whose server is one the profile adds:
// `local` gets "queue[/instance]", `address` the server's address and `shown` (may be null)
// the server as the profile writes it; true. Any other name is a queue of the server libcups
// finds (CUPS allows '@' in queue names): `local` gets it whole and `address` "", false.
bool cups_split_server(const char *name, char *local, size_t local_size, char *address,
                       size_t address_size, char *shown, size_t shown_size);

// The default destination the user names (LPDEST, PRINTER, the user's lpoptions, then the
// system's) when it is a queue of a server the profile adds: copied into `out`, true.
bool cups_added_default(char *out, size_t size);

// Makes libcups on this thread talk to server `address` ("host:port") until the scope ends:
// connections, the logs' server names, the password and certificate checks and libcups'
// own destination calls (which treat a connection to any other server as a printer of its
// own). A null or empty address changes nothing, so an inner scope keeps the outer server.
struct CupsServerScope {
    explicit CupsServerScope(const char *address);
    ~CupsServerScope();
    CupsServerScope(const CupsServerScope &) = delete;
    CupsServerScope &operator=(const CupsServerScope &) = delete;
    bool switched;
    char saved[256];
    int saved_port;
};
