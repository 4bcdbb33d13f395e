// The user's default printer when the scheduler does not answer. Without any print service
// the built-in PDF printer is the default; but a user whose default is a CUPS queue must not
// get a PDF file in its place just because the server is down for a moment.
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "cups/cups_client.h"
#include "cups/cups_internal.h"

namespace {

// The "Default NAME" line of an lpoptions file into `out`; false when it has none.
bool lpoptions_default(const char *path, char *out, size_t size) {
    FILE *file = fopen(path, "r");
    if (!file) return false;
    char line[512];
    bool found = false;
    while (!found && fgets(line, sizeof line, file)) {
        if (strncasecmp(line, "Default ", 8) != 0) continue;
        char *name = line + 8;
        name[strcspn(name, " \t\r\n")] = '\0';
        if (*name) {
            cups_copy_text(out, size, name);
            found = true;
        }
    }
    fclose(file);
    return found;
}

// The default destination the user named without asking the scheduler: LPDEST, PRINTER, the
// user's lpoptions, then the system's. "" when none is named.
void named_default(char *out, size_t size) {
    out[0] = '\0';
    const char *env[] = {"LPDEST", "PRINTER"};
    for (const char *name : env) {
        const char *value = getenv(name);
        if (value && *value && strcmp(value, "lp") != 0) {
            cups_copy_text(out, size, value);
            return;
        }
    }
    const char *home = getenv("HOME");
    char path[1024];
    if (home && *home) {
        snprintf(path, sizeof path, "%s/.cups/lpoptions", home);
        if (lpoptions_default(path, out, size)) return;
    }
    lpoptions_default("/etc/cups/lpoptions", out, size);
}

// Whether a client.conf file names a server ("ServerName …").
bool conf_names_server(const char *path) {
    FILE *file = fopen(path, "r");
    if (!file) return false;
    char line[512];
    bool found = false;
    while (!found && fgets(line, sizeof line, file))
        found =
            strncasecmp(line, "ServerName ", 11) == 0 || strncasecmp(line, "ServerName\t", 11) == 0;
    fclose(file);
    return found;
}

// Whether the user or the system named the server (CUPS_SERVER, a client.conf ServerName),
// rather than libcups falling back to its defaults.
bool server_named() {
    const char *env = getenv("CUPS_SERVER");
    if (env && *env) return true;
    const char *home = getenv("HOME");
    char path[1024];
    if (home && *home) {
        snprintf(path, sizeof path, "%s/.cups/client.conf", home);
        if (conf_names_server(path)) return true;
    }
    return conf_names_server("/etc/cups/client.conf");
}

// A print service is set up: a named server that is a host, or a scheduler's socket that is
// there. libcups' own fallback, "localhost" when there is no local socket, and a socket path
// that does not exist mean that no scheduler is installed here.
bool service_expected(const char *server) {
    if (server[0] != '/') return server_named();
    struct stat st;
    return stat(server, &st) == 0 && S_ISSOCK(st.st_mode);
}

}  // namespace

bool cups_added_default(char *out, size_t size) {
    char named[256], local[256], address[160];
    named_default(named, sizeof named);
    if (!named[0] ||
        !cups_split_server(named, local, sizeof local, address, sizeof address, nullptr, 0))
        return false;
    cups_copy_text(out, size, named);
    return true;
}

bool cups_default_unreachable(char *queue, size_t size) {
    queue[0] = '\0';
    if (cups_last_error() != RPC_S_SERVER_UNAVAILABLE) return false;
    char named[256];
    named_default(named, sizeof named);
    if (!named[0] && !service_expected(cupsServer())) return false;
    cups_copy_text(queue, size, named[0] ? named : "default");
    return true;
}
