// A job's state after it was sent: whether the scheduler printed it, and its reasons when it
// did not. Deleting a report is safe only once the scheduler says its job completed.
#include <cstdio>
#include <cstring>

#include "cups/cups_client.h"
#include "cups/cups_internal.h"

namespace {

// One limit serves the connect, the reconnect and the request, so one query waits about 5 seconds
// per step at most.
constexpr double kQuerySeconds = 5.0;

const char *const kWanted[] = {"job-state", "job-state-reasons", "job-printer-state-message"};

// Every state other than the four named ones, such as pending, held or processing, counts as still
// waiting.
CupsJobPhase phase_of(int state) {
    switch (state) {
        case IPP_JSTATE_COMPLETED:
            return CUPS_JOB_COMPLETED;
        case IPP_JSTATE_STOPPED:
            return CUPS_JOB_STOPPED;
        case IPP_JSTATE_CANCELED:
            return CUPS_JOB_CANCELED;
        case IPP_JSTATE_ABORTED:
            return CUPS_JOB_ABORTED;
        default:
            return CUPS_JOB_WAITING;
    }
}

// Joins the keywords of `attr` with commas into `out`, cut at a whole keyword.
void join_keywords(ipp_attribute_t *attr, char *out, size_t size) {
    // An absent attribute, or one with no string values, leaves the text empty.
    out[0] = '\0';
    size_t used = 0;
    for (int i = 0, n = attr ? ippGetCount(attr) : 0; i < n; i++) {
        const char *word = ippGetString(attr, i, nullptr);
        if (!word) continue;
        size_t need = strlen(word) + (used ? 1 : 0);
        // The need counts the leading comma, and the 1 keeps room for the terminator. With size
        // 16, "job-incoming" (12) fits because 0+12+1 ≤ 16; a second word "none" needs 5, and
        // 12+5+1 = 18 > 16, so the text stops at one whole keyword.
        if (used + need + 1 > size) break;
        snprintf(out + used, size - used, "%s%s", used ? "," : "", word);
        used += need;
    }
}

}  // namespace

// The result is true when the scheduler answered, including when it no longer knows the job. *out
// is reset first, so a false result leaves phase UNKNOWN and empty texts.
bool cups_job_state(const char *dest, int id, CupsJobState *out) {
    memset(out, 0, sizeof *out);
    out->phase = CUPS_JOB_UNKNOWN;
    char local[256], address[160];
    // A name on an added server is split off here, and the scope points libcups at that server
    // until the function returns.
    cups_split_server(dest, local, sizeof local, address, sizeof address, nullptr, 0);
    CupsServerScope scope(address);
    http_t *http = cups_query_connect(kQuerySeconds);
    if (!http) http = cups_reconnect(kQuerySeconds);  // also while the server counts as down
    if (!http) return false;
    char queue[128], uri[512];
    cups_split_dest(local, queue, sizeof queue);
    httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", 0,
                     "/printers/%s", queue);
    ipp_t *request = ippNewRequest(IPP_OP_GET_JOB_ATTRIBUTES);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri);
    ippAddInteger(request, IPP_TAG_OPERATION, IPP_TAG_INTEGER, "job-id", id);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr,
                 cupsUser());
    ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes",
                  sizeof kWanted / sizeof kWanted[0], nullptr, kWanted);
    // The connection is passed by address because the call may replace it. The later release must
    // therefore use the http it leaves behind.
    ipp_t *response = cups_do_request(&http, request, kQuerySeconds);
    ipp_status_t status = cupsLastError();
    bool answered = true;
    // Only IPP success statuses reach this branch.
    if (response && status <= IPP_STATUS_OK_EVENTS_COMPLETE) {
        ipp_attribute_t *state = ippFindAttribute(response, "job-state", IPP_TAG_ENUM);
        int value = state ? ippGetInteger(state, 0) : 0;
        out->phase = state ? phase_of(value) : CUPS_JOB_UNKNOWN;
        cups_copy_text(out->state, sizeof out->state,
                       state ? ippEnumString("job-state", value) : "unknown");
        join_keywords(ippFindAttribute(response, "job-state-reasons", IPP_TAG_KEYWORD),
                      out->reasons, sizeof out->reasons);
        ipp_attribute_t *message =
            ippFindAttribute(response, "job-printer-state-message", IPP_TAG_TEXT);
        cups_copy_text(out->message, sizeof out->message,
                       message ? ippGetString(message, 0, nullptr) : "");
        cups_set_error(ERROR_SUCCESS);
    } else if (status == IPP_STATUS_ERROR_NOT_FOUND) {
        cups_copy_text(out->state, sizeof out->state, "unknown");
        cups_set_error(ERROR_SUCCESS);
    } else {
        cups_set_error_from_ipp();
        answered = false;
    }
    ippDelete(response);
    cups_query_release(http);
    return answered;
}
