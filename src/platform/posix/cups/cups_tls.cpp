// The server's certificate on an encrypted connection, judged by the user's settings. libcups
// evaluates trust (client.conf's TrustOnFirstUse, AllowAnyRoot, AllowExpiredCerts,
// ValidateCerts and the credentials it keeps) but connects whatever the answer unless the
// program asks; this asks, and refuses a certificate libcups does not trust, naming why.
#include <cstdio>
#include <cstring>

#include "cups/cups_client.h"
#include "cups/cups_internal.h"
#include "spool/printer_notes.h"

namespace {

// Why the last connection on this thread was refused ("" when none was).
thread_local char refusal[512];

const char *trust_words(http_trust_t trust) {
    switch (trust) {
        case HTTP_TRUST_INVALID:
            return "it is not valid for this server";
        case HTTP_TRUST_CHANGED:
            return "it changed since it was first trusted";
        case HTTP_TRUST_EXPIRED:
            return "it has expired";
        case HTTP_TRUST_RENEWED:
            return "it was renewed";
        default:
            return "it is not trusted";
    }
}

}  // namespace

bool cups_tls_trusted(http_t *http) {
    refusal[0] = '\0';
    if (!httpIsEncrypted(http)) return true;
    cups_array_t *certificates = nullptr;
    if (httpCopyCredentials(http, &certificates) != 0 || !certificates) return true;
    char host[256];
    httpGetHostname(http, host, sizeof host);
    http_trust_t trust = httpCredentialsGetTrust(certificates, host);
    bool trusted = trust == HTTP_TRUST_OK || trust == HTTP_TRUST_RENEWED;
    httpFreeCredentials(certificates);
    if (trusted) return true;
    char server[256];
    cups_server_label(server, sizeof server);
    const char *detail = cupsLastErrorString();
    snprintf(refusal, sizeof refusal, "the certificate of the server %s is refused: %s%s%s%s",
             server, trust_words(trust), detail && *detail ? " (" : "", detail ? detail : "",
             detail && *detail ? ")" : "");
    char key[300];
    snprintf(key, sizeof key, "tls/%s", server);
    printer_note(key, true, "Pellmark: %s", refusal);
    return false;
}

const char *cups_tls_refusal() { return refusal; }
