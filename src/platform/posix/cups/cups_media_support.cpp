// Whether a queue takes a paper size: the queue's media-supported list, each name resolved to
// its size with libcups' PWG media functions, and the custom size range when it has one.
#include <cstring>

#include "cups/cups_client.h"
#include "cups/cups_internal.h"

namespace {

constexpr double kQuerySeconds = 5.0;
// Sizes within a millimetre are the same sheet: drivers round sizes to whole points.
constexpr int kToleranceHmm = 100;

bool near(int a, int b) { return a - b <= kToleranceHmm && b - a <= kToleranceHmm; }

pwg_media_t *media_of(const char *name) {
    pwg_media_t *media = pwgMediaForPWG(name);
    if (!media) media = pwgMediaForLegacy(name);
    if (!media) media = pwgMediaForPPD(name);
    return media;
}

// The size a "custom_min_…" or "custom_max_…" name gives, into *w and *l; false otherwise.
bool custom_limit(const char *name, const char *prefix, int *w, int *l) {
    if (strncmp(name, prefix, strlen(prefix)) != 0) return false;
    pwg_media_t *media = pwgMediaForPWG(name);
    if (!media) return false;
    *w = media->width;
    *l = media->length;
    return true;
}

}  // namespace

int cups_queue_has_media(const char *dest, int width_hmm, int length_hmm) {
    char local[256], address[160];
    cups_split_server(dest, local, sizeof local, address, sizeof address, nullptr, 0);
    CupsServerScope scope(address);
    http_t *http = cups_query_connect(kQuerySeconds);
    if (!http) return -1;
    char queue[128], uri[512];
    cups_split_dest(local, queue, sizeof queue);  // an instance prints on its queue's paper
    httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", 0,
                     "/printers/%s", queue);
    ipp_t *request = ippNewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri);
    const char *wanted = "media-supported";
    ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", 1, nullptr,
                  &wanted);
    ipp_t *response = cupsDoRequest(http, request, "/");
    int answer = -1;
    ipp_attribute_t *list =
        response ? ippFindAttribute(response, "media-supported", IPP_TAG_ZERO) : nullptr;
    if (list) {
        answer = 0;
        int min_w = 0, min_l = 0, max_w = 0, max_l = 0;
        bool has_min = false, has_max = false;
        for (int i = 0, n = ippGetCount(list); i < n && answer == 0; i++) {
            const char *name = ippGetString(list, i, nullptr);
            if (!name) continue;
            if (custom_limit(name, "custom_min_", &min_w, &min_l)) {
                has_min = true;
                continue;
            }
            if (custom_limit(name, "custom_max_", &max_w, &max_l)) {
                has_max = true;
                continue;
            }
            pwg_media_t *media = media_of(name);
            if (media && near(media->width, width_hmm) && near(media->length, length_hmm))
                answer = 1;
        }
        if (answer == 0 && has_min && has_max && width_hmm >= min_w - kToleranceHmm &&
            width_hmm <= max_w + kToleranceHmm && length_hmm >= min_l - kToleranceHmm &&
            length_hmm <= max_l + kToleranceHmm)
            answer = 1;
    }
    ippDelete(response);
    cups_query_release(http);
    return answer;
}
