// The print servers the user's configuration names: the one libcups finds (CUPS_SERVER,
// client.conf's ServerName, else the local socket) and those the profile's
// "[pellmark] servers=HOST[:PORT],…" adds. A queue of an added server is named "queue@HOST"
// (or "queue@HOST:PORT", as the profile writes the server), the way CUPS browsing names a
// remote queue; queues of the server libcups finds keep their own names.
#include <cctype>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "cups/cups_client.h"
#include "cups/cups_internal.h"
#include "kernel/profile.h"
#include "spool/printer_notes.h"

namespace {

// The IPP port a server without one listens on.
constexpr int kIppPort = 631;
// The most servers the profile may add; a run asks each of them when it lists printers.
constexpr int kServersLimit = 8;

struct Server {
    char shown[128];    // as the profile writes it: the part of a queue's name after '@'
    char address[160];  // "host:port", lower case: what libcups connects to and the logs name
};

std::once_flag read_once;
Server servers[kServersLimit];
int server_count = 0;

bool host_char(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
           c == '-' || c == '_';
}

// "host", "host:port", "[v6]" or "[v6]:port" into its address "host:port" (lower case, the
// port 631 when none is given). False for anything else: a blank, a path, a bad port.
bool parse_server(const char *text, char *address, size_t size) {
    char host[128];
    const char *rest;
    if (text[0] == '[') {
        const char *close = strchr(text, ']');
        if (!close || close == text + 1 || (size_t)(close - text + 1) >= sizeof host) return false;
        for (const char *p = text + 1; p < close; p++)
            if (!isxdigit((unsigned char)*p) && *p != ':' && *p != '.') return false;
        memcpy(host, text, (size_t)(close - text + 1));
        host[close - text + 1] = '\0';
        rest = close + 1;
    } else {
        size_t n = strcspn(text, ":");
        if (n == 0 || n >= sizeof host) return false;
        for (size_t i = 0; i < n; i++)
            if (!host_char(text[i])) return false;
        memcpy(host, text, n);
        host[n] = '\0';
        rest = text + n;
    }
    long port = kIppPort;
    if (*rest == ':') {
        char *end;
        port = strtol(rest + 1, &end, 10);
        if (end == rest + 1 || *end || port < 1 || port > 65535) return false;
    } else if (*rest) {
        return false;
    }
    for (char *p = host; *p; p++)
        if (*p >= 'A' && *p <= 'Z') *p = (char)(*p + 32);
    return snprintf(address, size, "%s:%ld", host, port) < (int)size;
}

// While a CupsServerScope is active on this thread, the server libcups found before it.
thread_local int scope_depth = 0;
thread_local char outer_server[256];

// The address of the server libcups finds, as cups_server_label gives it, in lower case
// (also inside a CupsServerScope).
void default_address(char *out, size_t size) {
    if (scope_depth > 0)
        cups_copy_text(out, size, outer_server);
    else
        cups_server_label(out, size);
    if (out[0] == '/') return;  // a socket path keeps its case
    for (char *p = out; *p; p++)
        if (*p >= 'A' && *p <= 'Z') *p = (char)(*p + 32);
}

// Reads the profile's list once: entries part at commas or blanks; one that is no server, or
// one named twice, is left out (a wrong one with a note on the log and stderr).
void read_servers() {
    char value[1024];
    bool cut = false;
    if (!profile_file_value("pellmark", "servers", value, sizeof value, &cut)) return;
    if (cut) printer_note("servers/cut", true, "Pellmark: [pellmark] servers is cut at 1023 bytes");
    char *save = nullptr;
    for (char *entry = strtok_r(value, ", \t", &save); entry;
         entry = strtok_r(nullptr, ", \t", &save)) {
        Server s;
        // The server libcups finds may be named again, also by its socket: it adds nothing.
        char own[256];
        default_address(own, sizeof own);
        if (entry[0] == '/' && strcmp(entry, own) == 0) continue;
        if (!parse_server(entry, s.address, sizeof s.address) || strlen(entry) >= sizeof s.shown) {
            char key[160];
            snprintf(key, sizeof key, "servers/%.120s", entry);
            printer_note(key, true,
                         "Pellmark: \"%s\" in [pellmark] servers is left out: a server is "
                         "HOST or HOST:PORT",
                         entry);
            continue;
        }
        cups_copy_text(s.shown, sizeof s.shown, entry);
        bool twice = false;
        for (int i = 0; i < server_count && !twice; i++)
            twice = strcmp(servers[i].address, s.address) == 0;
        if (twice) continue;
        if (server_count == kServersLimit) {
            printer_note("servers/many", true,
                         "Pellmark: [pellmark] servers names more than %d servers; the rest "
                         "are left out",
                         kServersLimit);
            break;
        }
        servers[server_count++] = s;
    }
}

// The added server at `index`, or null past the end and for the server libcups finds itself
// (its queues are listed under their own names already).
const Server *added_server(int index) {
    std::call_once(read_once, read_servers);
    if (index < 0 || index >= server_count) return nullptr;
    char own[256];
    default_address(own, sizeof own);
    return strcmp(own, servers[index].address) == 0 ? nullptr : &servers[index];
}

}  // namespace

int cups_added_server_count() {
    std::call_once(read_once, read_servers);
    return server_count;
}

bool cups_added_server(int index, char *shown, size_t shown_size, char *address,
                       size_t address_size) {
    const Server *s = added_server(index);
    if (!s) return false;
    cups_copy_text(shown, shown_size, s->shown);
    cups_copy_text(address, address_size, s->address);
    return true;
}

bool cups_split_server(const char *name, char *local, size_t local_size, char *address,
                       size_t address_size, char *shown, size_t shown_size) {
    address[0] = '\0';
    if (shown && shown_size) shown[0] = '\0';
    const char *at = strrchr(name, '@');
    char wanted[160];
    if (at && at != name && parse_server(at + 1, wanted, sizeof wanted)) {
        for (int i = 0; i < cups_added_server_count(); i++) {
            const Server *s = added_server(i);
            if (!s || strcmp(s->address, wanted) != 0) continue;
            size_t n = (size_t)(at - name);
            if (n >= local_size) n = local_size - 1;
            memcpy(local, name, n);
            local[n] = '\0';
            cups_copy_text(address, address_size, s->address);
            if (shown && shown_size) cups_copy_text(shown, shown_size, s->shown);
            return true;
        }
    }
    cups_copy_text(local, local_size, name);
    return false;
}

void cups_dest_server(const char *name, char *out, size_t size) {
    char local[256], address[160];
    if (cups_split_server(name, local, sizeof local, address, sizeof address, nullptr, 0))
        cups_copy_text(out, size, address);
    else
        cups_server_label(out, size);
}

CupsServerScope::CupsServerScope(const char *address) {
    switched = address && *address;
    if (!switched) return;
    if (scope_depth++ == 0) cups_server_label(outer_server, sizeof outer_server);
    cups_copy_text(saved, sizeof saved, cupsServer());
    saved_port = ippPort();
    cupsSetServer(address);
}

CupsServerScope::~CupsServerScope() {
    if (!switched) return;
    scope_depth--;
    cupsSetServer(saved);
    ippSetPort(saved_port);
}
