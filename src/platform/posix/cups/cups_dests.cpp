// Destinations as the user set them up: instances and options of the lpoptions files (the
// user's ~/.cups/lpoptions over the system's), read through libcups' destination API, and
// paper names resolved in a destination's own media.
#include <strings.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "cups/cups_client.h"
#include "cups/cups_internal.h"
#include "cups/cups_job_options.h"

namespace {

constexpr double kQuerySeconds = 5.0;

// "landscape" as lp reads it: present and not switched off.
bool option_on(const char *value) {
    return value && strcasecmp(value, "false") != 0 && strcasecmp(value, "no") != 0 &&
           strcasecmp(value, "off") != 0;
}

int orientation_of(const cups_dest_t *dest) {
    const char *requested =
        cupsGetOption("orientation-requested", dest->num_options, dest->options);
    if (requested) {
        int value = atoi(requested);
        if (value == 4 || value == 5) return 2;  // (reverse) landscape: DMORIENT_LANDSCAPE
        if (value == 3 || value == 6) return 1;
    }
    if (option_on(cupsGetOption("landscape", dest->num_options, dest->options))) return 2;
    return 0;
}

// The standard paper of a name: a PWG name, a PPD name ("A6") or a legacy one; null when
// libcups knows none.
pwg_media_t *standard_media(const char *name) {
    pwg_media_t *known = pwgMediaForPWG(name);
    if (!known) known = pwgMediaForPPD(name);
    if (!known) known = pwgMediaForLegacy(name);
    return known && known->pwg ? known : nullptr;
}

// Paper `name` among the destination's own media: by name, else by the size of the
// standard paper of that name (libcups takes only PWG and legacy names directly).
bool dest_media(http_t *http, cups_dest_t *dest, cups_dinfo_t *info, const char *name,
                cups_size_t *size) {
    if (cupsGetDestMediaByName(http, dest, info, name, CUPS_MEDIA_FLAGS_DEFAULT, size)) return true;
    pwg_media_t *known = standard_media(name);
    return known && cupsGetDestMediaBySize(http, dest, info, known->width, known->length,
                                           CUPS_MEDIA_FLAGS_DEFAULT, size);
}

// The paper of a "media" value such as "A4" or "iso_a4_210x297mm,manual": the first entry
// libcups knows the size of, as the destination knows it.
void paper_of(http_t *http, cups_dest_t *dest, cups_dinfo_t *info, const char *media,
              CupsQueue *q) {
    char list[256];
    cups_copy_text(list, sizeof list, media);
    char *save = nullptr;
    for (char *entry = strtok_r(list, ",", &save); entry; entry = strtok_r(nullptr, ",", &save)) {
        cups_size_t size;
        if (!info ||
            !cupsGetDestMediaByName(http, dest, info, entry, CUPS_MEDIA_FLAGS_DEFAULT, &size)) {
            pwg_media_t *known = pwgMediaForPWG(entry);
            if (!known) known = pwgMediaForPPD(entry);
            if (!known) known = pwgMediaForLegacy(entry);
            if (!known || !known->pwg) continue;
            cups_copy_text(size.media, sizeof size.media, known->pwg);
            size.width = known->width;
            size.length = known->length;
        }
        cups_copy_text(q->media_default, sizeof q->media_default, size.media);
        q->width_hmm = size.width;
        q->length_hmm = size.length;
        return;
    }
}

// The defaults the destination's options give: paper, copies, orientation and tray.
void read_defaults(http_t *http, cups_dest_t *dest, CupsQueue *q) {
    const char *copies = cupsGetOption("copies", dest->num_options, dest->options);
    if (copies && atoi(copies) > 0) q->default_copies = atoi(copies);
    q->default_orientation = orientation_of(dest);
    const char *source = cupsGetOption("media-source", dest->num_options, dest->options);
    if (source) q->default_source = cups_source_bin(source);
    const char *media = cupsGetOption("media", dest->num_options, dest->options);
    if (!media) media = cupsGetOption("PageSize", dest->num_options, dest->options);
    if (media) {
        cups_dinfo_t *info = cupsCopyDestInfo(http, dest);
        paper_of(http, dest, info, media, q);
        cupsFreeDestInfo(info);
    }
}

}  // namespace

const char *cups_split_dest(const char *name, char *queue, size_t size) {
    const char *slash = strchr(name, '/');
    size_t n = slash ? (size_t)(slash - name) : strlen(name);
    if (n >= size) n = size - 1;
    memcpy(queue, name, n);
    queue[n] = '\0';
    return slash && slash[1] ? slash + 1 : nullptr;
}

cups_dest_t *cups_named_dest(http_t *http, const char *name) {
    char queue[128];
    const char *instance = cups_split_dest(name, queue, sizeof queue);
    // libcups names any instance asked for, defined or not; only the lpoptions files define
    // one, and an undefined instance is not a destination of the user.
    if (instance) {
        cups_dest_t *all = nullptr;
        int count = cupsGetDests2(http, &all);
        bool defined = cupsGetDest(queue, instance, count, all) != nullptr;
        cupsFreeDests(count, all);
        if (!defined) return nullptr;
    }
    return cupsGetNamedDest(http, queue, instance);
}

bool cups_apply_dest(CupsQueue *q, const char *instance) {
    http_t *http = cups_query_connect(kQuerySeconds);
    if (!http) return !instance;  // the queue is known; only its options cannot be read
    char name[256];
    snprintf(name, sizeof name, "%s%s%s", q->name, instance ? "/" : "", instance ? instance : "");
    cups_dest_t *dest = cups_named_dest(http, name);
    if (dest) {
        read_defaults(http, dest, q);
        cups_copy_text(q->name, sizeof q->name, name);
    }
    cupsFreeDests(dest ? 1 : 0, dest);
    cups_query_release(http);
    if (!dest && instance) {
        cups_set_error(ERROR_INVALID_PRINTER_NAME);
        return false;
    }
    return true;
}

bool cups_default_dest(char *out, size_t size) {
    out[0] = '\0';
    // libcups would look such a name up on its own server, which does not have it.
    if (cups_added_default(out, size)) return true;
    http_t *http = cups_query_connect(kQuerySeconds);
    if (!http) return false;
    cups_dest_t *dest = cupsGetNamedDest(http, nullptr, nullptr);
    if (dest)
        snprintf(out, size, "%s%s%s", dest->name, dest->instance ? "/" : "",
                 dest->instance ? dest->instance : "");
    cupsFreeDests(dest ? 1 : 0, dest);
    cups_query_release(http);
    return out[0] != '\0';
}

bool cups_media_by_name(const char *queue, const char *name, char *pwg, size_t size, int *width_hmm,
                        int *length_hmm) {
    if (!name || !*name) return false;
    CupsQueue found;
    memset(&found, 0, sizeof found);
    char local[256] = "", address[160] = "";
    if (queue) cups_split_server(queue, local, sizeof local, address, sizeof address, nullptr, 0);
    CupsServerScope scope(address);
    http_t *http = local[0] ? cups_query_connect(kQuerySeconds) : nullptr;
    cups_dest_t *dest = http ? cups_named_dest(http, local) : nullptr;
    cups_dinfo_t *info = dest ? cupsCopyDestInfo(http, dest) : nullptr;
    if (info) {
        cups_size_t media;
        if (dest_media(http, dest, info, name, &media)) {
            cups_copy_text(found.media_default, sizeof found.media_default, media.media);
            found.width_hmm = media.width;
            found.length_hmm = media.length;
        }
    } else {
        paper_of(nullptr, nullptr, nullptr, name, &found);  // the standard names alone
    }
    cupsFreeDestInfo(info);
    cupsFreeDests(dest ? 1 : 0, dest);
    cups_query_release(http);
    if (found.width_hmm <= 0 || found.length_hmm <= 0) return false;
    cups_copy_text(pwg, size, found.media_default);
    *width_hmm = found.width_hmm;
    *length_hmm = found.length_hmm;
    return true;
}
