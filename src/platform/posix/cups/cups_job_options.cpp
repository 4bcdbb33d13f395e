// Turns a job's settings into the IPP job attributes the scheduler understands.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <strings.h>

#include "cups/cups_client.h"
#include "cups/cups_internal.h"
#include "cups/cups_job_options.h"
#include "gdi/doc_title.h"
#include "printer/paper_tables.h"

namespace {

struct SourceRow {
    int bin;
    const char *keyword;
};

// DMBIN_ codes and their media-source keywords; the first row of a keyword is its code.
const SourceRow kSources[] = {
    {1, "top"},              // DMBIN_UPPER
    {2, "bottom"},           // DMBIN_LOWER
    {3, "middle"},           // DMBIN_MIDDLE
    {4, "manual"},           // DMBIN_MANUAL
    {5, "envelope"},         // DMBIN_ENVELOPE
    {6, "manual"},           // DMBIN_ENVMANUAL: envelopes fed by hand
    {7, "auto"},             // DMBIN_AUTO
    {11, "large-capacity"},  // DMBIN_LARGECAPACITY
    {14, "main"},            // DMBIN_CASSETTE
};

// The media-source keyword for a DMBIN_ code, or null when IPP has no counterpart (the
// queue's default tray is then used).
const char *source_keyword(int bin) {
    for (const SourceRow &row : kSources)
        if (row.bin == bin) return row.keyword;
    return nullptr;
}

// The paper size in hundredths of mm the options ask for: an explicit size wins over a
// paper code, which wins over a form name. False when none is given or known.
bool paper_size(const CupsJobOptions *opt, int *width_hmm, int *length_hmm) {
    if (!opt) return false;
    if (opt->width_tenth_mm > 0 && opt->length_tenth_mm > 0) {
        *width_hmm = opt->width_tenth_mm * 10;
        *length_hmm = opt->length_tenth_mm * 10;
        return true;
    }
    const PaperForm *form = nullptr;
    for (const PaperForm *row = paper_forms; row->name && opt->paper_code > 0; row++)
        if (row->code == opt->paper_code) form = row;
    if (!form && opt->form_name[0]) form = FindPaperForm(opt->form_name);
    if (!form) return false;
    *width_hmm = static_cast<int>(std::lround(form->width_mm * 100.0));
    *length_hmm = static_cast<int>(std::lround(form->length_mm * 100.0));
    return true;
}

}  // namespace

bool cups_job_paper(const CupsJobOptions *opt, int *width_hmm, int *length_hmm) {
    if (opt && opt->media[0] && !(opt->width_tenth_mm > 0 && opt->length_tenth_mm > 0))
        return false;  // the destination's own paper, named by it
    return paper_size(opt, width_hmm, length_hmm);
}

void cups_job_title(const char *in, char *out, size_t size) {
    doc_title_utf8(in && *in ? in : "Untitled", out, size);
}

int cups_source_bin(const char *keyword) {
    for (const SourceRow &row : kSources)
        if (keyword && strcasecmp(row.keyword, keyword) == 0) return row.bin;
    return 0;
}

bool cups_media_name(const CupsJobOptions *opt, char *out, size_t size) {
    int width = 0, length = 0;
    if (opt && opt->media[0] && !(opt->width_tenth_mm > 0 && opt->length_tenth_mm > 0)) {
        cups_copy_text(out, size, opt->media);
        return true;
    }
    if (!opt || !paper_size(opt, &width, &length)) return false;
    pwg_media_t *media = pwgMediaForSize(width, length);
    if (!media || !media->pwg) return false;
    cups_copy_text(out, size, media->pwg);
    return true;
}

int cups_job_attributes(const CupsJobOptions *opt, cups_option_t **options) {
    int count = 0;
    if (!opt) return 0;
    char text[64];
    if (opt->copies > 1) {
        snprintf(text, sizeof text, "%d", opt->copies);
        count = cupsAddOption("copies", text, count, options);
        count = cupsAddOption("multiple-document-handling",
                              opt->collate ? "separate-documents-collated-copies"
                                           : "separate-documents-uncollated-copies",
                              count, options);
    }
    if (cups_media_name(opt, text, sizeof text))
        count = cupsAddOption("media", text, count, options);
    if (opt->orientation == 1) count = cupsAddOption("orientation-requested", "3", count, options);
    if (opt->orientation == 2) count = cupsAddOption("orientation-requested", "4", count, options);
    // PPD queues map the tray to their InputSlot only from inside media-col; IPP queues take
    // it there as well.
    const char *source = source_keyword(opt->source);
    if (source) {
        snprintf(text, sizeof text, "{media-source=%s}", source);
        count = cupsAddOption("media-col", text, count, options);
    }
    return count;
}

int cups_text_page_options(int count, cups_option_t **options) {
    // The page sizes of the text-only model; each has its own page length option.
    static const char *const kSizes[] = {
        "Letter",       "Legal",        "Tabloid",       "Ledger",
        "A4",           "A3",           "FanFoldGerman", "FanFoldGermanLegal",
        "11x14Rotated", "LegalRotated", "Custom1",       "Custom2",
        "Custom3"};
    const char *const margins[] = {"page-top", "page-bottom", "page-left", "page-right"};
    for (const char *margin : margins) count = cupsAddOption(margin, "0", count, options);
    char name[64];
    for (const char *size : kSizes) {
        snprintf(name, sizeof name, "%sNumLines", size);
        count = cupsAddOption(name, "999", count, options);
    }
    return count;
}
