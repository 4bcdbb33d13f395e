// The job's paper checked against what the destination supports before anything is sent. A
// driverless printer aborts a job on paper it does not list (after the scheduler accepted
// it), and a PPD queue prints it on its default paper instead: neither is what was asked.
#include <cstdio>
#include <cstring>

#include "cups/cups_client.h"
#include "cups/cups_internal.h"

namespace {

// The destination's media names for people, "A4, Letter, …", cut at a whole name.
void list_media(http_t *http, cups_dest_t *dest, cups_dinfo_t *info, char *out, size_t size) {
    out[0] = '\0';
    size_t used = 0;
    int count = cupsGetDestMediaCount(http, dest, info, CUPS_MEDIA_FLAGS_DEFAULT);
    for (int i = 0; i < count; i++) {
        cups_size_t media;
        if (!cupsGetDestMediaByIndex(http, dest, info, i, CUPS_MEDIA_FLAGS_DEFAULT, &media))
            continue;
        // The short name people know ("A4", "Letter"), else the self-describing one.
        char name[128];
        pwg_media_t *known = pwgMediaForPWG(media.media);
        cups_copy_text(name, sizeof name, known && known->ppd ? known->ppd : media.media);
        size_t need = strlen(name) + (used ? 2 : 0);
        if (used + need + 4 > size) {
            if (used + 4 <= size) snprintf(out + used, size - used, ", …");
            return;
        }
        snprintf(out + used, size - used, "%s%s", used ? ", " : "", name);
        used += need;
    }
}

}  // namespace

int cups_fit_media(http_t *http, const char *dest_name, int width_hmm, int length_hmm, char *media,
                   size_t media_size) {
    cups_dest_t *dest = cups_named_dest(http, dest_name);
    cups_dinfo_t *info = dest ? cupsCopyDestInfo(http, dest) : nullptr;
    int answer = -1;
    if (info) {
        cups_size_t size;
        if (cupsGetDestMediaBySize(http, dest, info, width_hmm, length_hmm,
                                   CUPS_MEDIA_FLAGS_DEFAULT, &size)) {
            cups_copy_text(media, media_size, size.media);
            answer = 1;
        } else if (cupsGetDestMediaCount(http, dest, info, CUPS_MEDIA_FLAGS_DEFAULT) > 0) {
            char known[300], reason[512];
            list_media(http, dest, info, known, sizeof known);
            snprintf(reason, sizeof reason,
                     "queue %s has no paper of %d x %d mm, the report's paper (it has: %s)",
                     dest_name, (width_hmm + 50) / 100, (length_hmm + 50) / 100, known);
            cups_set_error(ERROR_NOT_SUPPORTED);
            cups_set_reason(reason);
            answer = 0;
        }
    }
    cupsFreeDestInfo(info);
    cupsFreeDests(dest ? 1 : 0, dest);
    return answer;
}
