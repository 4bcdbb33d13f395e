// The password callback of the CUPS client. libcups' own callback prompts on the controlling
// terminal and waits, even when nobody is there to answer, which hangs a host that started
// the run. This one asks only when a person can answer (see hook_ask_password), at most once
// per server and user in a run, and otherwise answers "no password" at once, so that the
// request fails and the job is refused like any other.
#include <cstdio>
#include <cstring>
#include <atomic>
#include <mutex>

#include "core/hooks.h"
#include "cups/cups_client.h"
#include "cups/cups_internal.h"
#include "spool/printer_notes.h"

namespace {

// One server and user asked in this run, and what the answer was.
struct Asked {
    char server[256];
    char user[128];
    bool answered;        // a password was given
    char password[256];   // the password given, "" when none
    unsigned long given;  // the connection it was last handed to (its serial), 0 never
};

constexpr int kAskedLimit = 16;
std::mutex asked_lock;
Asked asked[kAskedLimit];
int asked_count = 0;

// Why the last request on this thread had no password (empty when it had one).
thread_local char refusal[512];
// Each connection made gets a new serial (addresses of closed connections come back).
std::atomic<unsigned long> serials{0};
thread_local unsigned long connection = 0;

// The entry for server and user, made when new; null when the table is full.
Asked *entry_for(const char *server, const char *user) {
    for (int i = 0; i < asked_count; i++)
        if (strcmp(asked[i].server, server) == 0 && strcmp(asked[i].user, user) == 0)
            return &asked[i];
    if (asked_count == kAskedLimit) return nullptr;
    Asked *a = &asked[asked_count++];
    memset(a, 0, sizeof *a);
    cups_copy_text(a->server, sizeof a->server, server);
    cups_copy_text(a->user, sizeof a->user, user);
    return a;
}

// Records why there is no password and tells the log and stderr once per server and user.
void refuse(const char *server, const char *user, const char *why) {
    snprintf(refusal, sizeof refusal, "the server %s asks for a password (user %s): %s", server,
             user && *user ? user : "unknown", why);
    char key[400];
    snprintf(key, sizeof key, "password/%s/%s/%s", server, user, why);
    printer_note(key, true, "Pellmark: %s", refusal);
}

// libcups calls this when a server answers a request with "who are you". Result: the password,
// or null for none (the request then fails as not authorised).
const char *password_callback(const char *, http_t *, const char *, const char *, void *) {
    char server[256];
    cups_server_label(server, sizeof server);
    const char *user = cupsUser();
    std::lock_guard<std::mutex> hold(asked_lock);
    Asked *a = entry_for(server, user ? user : "");
    if (!a) {
        refuse(server, user, "too many servers asked in this run");
        return nullptr;
    }
    if (a->answered) {
        // Handed to this connection already and asked again: the server refused it.
        if (a->given == connection) {
            a->answered = false;
            memset(a->password, 0, sizeof a->password);
            refuse(server, a->user, "it refused the password given");
            return nullptr;
        }
        a->given = connection;
        return a->password;
    }
    if (a->given) {  // asked before in this run and no password came
        refuse(server, a->user, "no password was given");
        return nullptr;
    }
    a->given = connection;
    if (!hook_ask_password(server, a->user, a->password, sizeof a->password) || !a->password[0]) {
        refuse(server, a->user, "no password was given");
        return nullptr;
    }
    a->answered = true;
    return a->password;
}

}  // namespace

void cups_password_install() {
    refusal[0] = '\0';
    connection = ++serials;
    cupsSetPasswordCB2(password_callback, nullptr);
}

const char *cups_password_refusal() { return refusal; }

void cups_server_label(char *out, size_t size) {
    const char *server = cupsServer();
    if (server[0] == '/' || strchr(server, ':'))  // a socket, or the port is in the name
        cups_copy_text(out, size, server);
    else
        snprintf(out, size, "%s:%d", server, ippPort());
}
