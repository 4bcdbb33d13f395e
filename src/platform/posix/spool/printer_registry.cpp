// The printers the spooler knows: see printer_registry.h.
#include "spool/printer_registry.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "cups/cups_client.h"
#include "kernel/profile.h"
#include "spool/printer_notes.h"
#include "spool/system_paper.h"

namespace {

struct DriverName {
    PrinterDriver driver;
    const char *name;
};
const DriverName driver_names[] = {
    {DRIVER_PDF, "pdf"}, {DRIVER_PS, "ps"}, {DRIVER_RAW, "raw"}, {DRIVER_CUPS, "cups"}};

bool same_ascii(const char *a, const char *b) {
    for (;; a++, b++) {
        char x = (*a >= 'A' && *a <= 'Z') ? (char)(*a + 32) : *a;
        char y = (*b >= 'A' && *b <= 'Z') ? (char)(*b + 32) : *b;
        if (x != y) return false;
        if (!x) return true;
    }
}

// Copies `text` into `out`, cut to size - 1 bytes and terminated.
void copy_cut(char *out, size_t size, const char *text) {
    size_t n = strnlen(text, size - 1);
    memcpy(out, text, n);
    out[n] = 0;
}

// Copies [begin, end) without surrounding blanks into out; false when it does not fit.
bool copy_trimmed(const char *begin, const char *end, char *out, size_t size) {
    while (begin < end && (*begin == ' ' || *begin == '\t')) begin++;
    while (end > begin && (end[-1] == ' ' || end[-1] == '\t')) end--;
    if ((size_t)(end - begin) >= size) return false;
    memcpy(out, begin, (size_t)(end - begin));
    out[end - begin] = 0;
    return true;
}

// A length such as "0.25in", "6mm", "18pt" or "0.5" (inches) in hundredths of a millimetre.
bool parse_length(const char *text, int *hmm) {
    char *end;
    errno = 0;
    double v = strtod(text, &end);
    if (end == text || errno || v < 0) return false;
    double per_unit = 2540.0;  // inches unless told otherwise
    if (strcmp(end, "mm") == 0)
        per_unit = 100.0;
    else if (strcmp(end, "pt") == 0)
        per_unit = 2540.0 / 72.0;
    else if (*end && strcmp(end, "in") != 0)
        return false;
    double h = v * per_unit;
    if (h > 100000) return false;  // a metre of margin is a typo
    *hmm = (int)(h + 0.5);
    return true;
}

// "margins=L" (all four sides) or "margins=L:T:R:B".
bool parse_margins(const char *text, int margins[4]) {
    char parts[4][32];
    int n = 0;
    const char *p = text;
    while (n < 4) {
        const char *colon = strchr(p, ':');
        const char *end = colon ? colon : p + strlen(p);
        if (!copy_trimmed(p, end, parts[n], sizeof parts[n])) return false;
        n++;
        if (!colon) break;
        p = colon + 1;
    }
    if (n != 1 && n != 4) return false;
    for (int i = 0; i < 4; i++)
        if (!parse_length(parts[n == 1 ? 0 : i], &margins[i])) return false;
    return true;
}

// The refusals of an entry's options, which the note about the entry repeats.
const char DPI_RANGE[] = "dpi is a whole number from 72 to 4800";
const char MARGINS_FORM[] =
    "margins is one length or four (left:top:right:bottom), each a number of in (the default), "
    "mm or pt, below one metre";
const char VERSION_RANGE[] = "version is a number from 0x300 to 0x401 (such as 0x30A)";
const char ENGINE_VALUES[] = "engine is cairo or direct";
const char UNKNOWN_OPTION[] = "not an option; the options are dpi, margins, version and engine";

// Applies one "name=value" option of an entry. Result: null when taken, else why not.
const char *parse_option(const char *option, PrinterInfo *out) {
    if (strncmp(option, "dpi=", 4) == 0) {
        char *end;
        long dpi = strtol(option + 4, &end, 10);
        if (end == option + 4 || *end || dpi < 72 || dpi > 4800) return DPI_RANGE;
        out->dpi = (int)dpi;
        return nullptr;
    }
    if (strncmp(option, "margins=", 8) == 0)
        return parse_margins(option + 8, out->margin_hmm) ? nullptr : MARGINS_FORM;
    // "version=0x30A": a driver of the Windows 3.1 device mode layout, whose device mode
    // carries neither a form name nor collation.
    if (strncmp(option, "version=", 8) == 0) {
        char *end;
        long version = strtol(option + 8, &end, 0);
        if (end == option + 8 || *end || version < 0x300 || version > DM_SPECVERSION)
            return VERSION_RANGE;
        out->spec_version = (WORD)version;
        return nullptr;
    }
    // "engine=cairo" draws PDF and PostScript through cairo, "engine=direct" (the default)
    // writes them directly.
    if (strncmp(option, "engine=", 7) == 0) {
        if (strcmp(option + 7, "cairo") != 0 && strcmp(option + 7, "direct") != 0)
            return ENGINE_VALUES;
        out->cairo_engine = option[7] == 'c';
        return nullptr;
    }
    return UNKNOWN_OPTION;
}

// Records in `problem` (when there is one) what was refused and why.
bool refuse(EntryProblem *problem, const char *what, const char *why) {
    if (problem) {
        copy_cut(problem->what, sizeof problem->what, what);
        copy_cut(problem->why, sizeof problem->why, why);
    }
    return false;
}

void set_builtin_defaults(PrinterInfo *out) {
    out->dpi = DEFAULT_DPI;
    for (int &m : out->margin_hmm) m = BUILTIN_MARGIN_HMM;
    system_paper(&out->width_hmm, &out->length_hmm, out->media_name, sizeof out->media_name);
    out->raw_queue = false;
    out->cairo_engine = false;
}

// A line printer handles its own paper: text starts on the sheet's first line and column, so
// a form of 66 lines at 6 lines per inch fills a Letter page.
void set_line_printer_margins(PrinterInfo *out) {
    for (int &m : out->margin_hmm) m = 0;
}

void from_queue(const CupsQueue *q, PrinterInfo *out) {
    memset(out, 0, sizeof *out);
    snprintf(out->name, sizeof out->name, "%s", q->name);
    snprintf(out->port, sizeof out->port, "%s", q->name);
    out->driver = DRIVER_CUPS;
    out->origin = ORIGIN_CUPS;
    set_builtin_defaults(out);
    if (q->width_hmm > 0 && q->length_hmm > 0) {
        out->width_hmm = q->width_hmm;
        out->length_hmm = q->length_hmm;
        snprintf(out->media_name, sizeof out->media_name, "%s", q->media_default);
    }
    if (q->raw) set_line_printer_margins(out);
    const int reported[4] = {q->left_hmm, q->top_hmm, q->right_hmm, q->bottom_hmm};
    for (int i = 0; i < 4; i++)
        if (reported[i] >= 0) out->margin_hmm[i] = reported[i];
    out->raw_queue = q->raw;
    out->cups_formats = q->formats;
    snprintf(out->cups_formats_text, sizeof out->cups_formats_text, "%s", q->formats_text);
    out->default_copies = q->default_copies;
    out->default_orientation = q->default_orientation;
    out->default_source = q->default_source;
}

// The printer of the profile's [devices] entry `name`. An entry that is there but refused is
// noted (debug log and stderr, once per run) with what was refused and why; the printer is
// then missing, as if the entry were not there.
bool from_profile(const char *name, PrinterInfo *out, bool *refused = nullptr) {
    char value[1200];
    if (refused) *refused = false;
    bool cut = false;
    if (!profile_file_value("devices", name, value, sizeof value, &cut)) return false;
    PrinterInfo p{};
    EntryProblem problem;
    // An entry that does not fit whole is refused whole: a cut one could become another
    // command, file or printer.
    if (cut) refuse(&problem, "the entry", "longer than 1199 bytes");
    if (cut || !registry_parse_entry(value, &p, &problem)) {
        char key[160] = "devices/";
        copy_cut(key + 8, sizeof key - 8, name);
        printer_note(key, true,
                     "Printer %s of the profile's [devices] section is left out: \"%s\" "
                     "refused, %s",
                     name, problem.what, problem.why);
        if (refused) *refused = true;
        return false;
    }
    snprintf(p.name, sizeof p.name, "%s", name);
    *out = p;
    return true;
}

bool builtin(const char *name, PrinterInfo *out) {
    PrinterDriver driver;
    if (same_ascii(name, "PDF"))
        driver = DRIVER_PDF;
    else if (same_ascii(name, "PostScript"))
        driver = DRIVER_PS;
    else
        return false;
    memset(out, 0, sizeof *out);
    snprintf(out->name, sizeof out->name, "%s", driver == DRIVER_PDF ? "PDF" : "PostScript");
    snprintf(out->port, sizeof out->port, "%s", "FILE:");
    out->driver = driver;
    out->origin = ORIGIN_BUILTIN;
    set_builtin_defaults(out);
    return true;
}

// A scheduler refuses queue names with blanks, '/', '#' or more than 127 bytes, so such a name
// is unknown whether or not the scheduler can be asked. One '/' may part the queue from an
// instance of the user's lpoptions ("office/draft"), as lp takes it.
bool could_be_queue(const char *name) {
    size_t n = strlen(name);
    const char *slash = strchr(name, '/');
    size_t queue = slash ? (size_t)(slash - name) : n;
    if (queue == 0 || queue > 127 || (slash && (!slash[1] || strchr(slash + 1, '/')))) return false;
    for (size_t i = 0; i < n; i++) {
        unsigned char c = (unsigned char)name[i];
        if (c <= ' ' || c == 0x7f || c == '#' || (c == '/' && name + i != slash)) return false;
    }
    return true;
}

// Tells the debug log, once per name, why a name that could be a CUPS queue is missing: it
// is neither a built-in printer nor a profile entry, and the scheduler did not answer.
void note_no_scheduler(const char *name) {
    char server[256];
    cups_dest_server(name, server, sizeof server);
    char key[160] = "scheduler/";
    copy_cut(key + 10, sizeof key - 10, name);
    printer_note(key, false,
                 "Printer %s is not a local printer (built-in or in the profile's [devices] "
                 "section), and the CUPS scheduler at %s, which could know it as a queue, did "
                 "not answer",
                 name, server);
}

}  // namespace

const char *registry_driver_name(PrinterDriver driver) {
    for (const DriverName &d : driver_names)
        if (d.driver == driver) return d.name;
    return "";
}

PrinterDriver registry_driver_of(const char *name) {
    for (const DriverName &d : driver_names)
        if (same_ascii(d.name, name)) return d.driver;
    return DRIVER_NONE;
}

bool registry_parse_entry(const char *value, PrinterInfo *out, EntryProblem *problem) {
    char field[1024];
    const char *p = value;
    int index = 0;
    set_builtin_defaults(out);
    out->origin = ORIGIN_PROFILE;
    out->port[0] = 0;
    for (;;) {
        const char *comma = strchr(p, ',');
        const char *end = comma ? comma : p + strlen(p);
        if (!copy_trimmed(p, end, field, sizeof field))
            return refuse(problem, index == 1 ? "the port" : "a field", "longer than 1023 bytes");
        if (index == 0) {
            out->driver = registry_driver_of(field);
            if (out->driver == DRIVER_NONE || out->driver == DRIVER_CUPS)
                return refuse(problem, field[0] ? field : "(no driver)",
                              "the driver is pdf, ps or raw");
            if (out->driver == DRIVER_RAW) set_line_printer_margins(out);
        } else if (index == 1) {
            snprintf(out->port, sizeof out->port, "%s", field);
        } else if (field[0]) {
            const char *why = parse_option(field, out);
            if (why) return refuse(problem, field, why);
        }
        index++;
        if (!comma) break;
        p = comma + 1;
    }
    return true;
}

bool registry_find(const char *name, PrinterInfo *out, DWORD *error) {
    if (!name || !*name) {
        *error = ERROR_INVALID_PRINTER_NAME;
        return false;
    }
    bool refused;
    if (from_profile(name, out, &refused)) return true;
    DWORD cups_error = ERROR_INVALID_PRINTER_NAME;
    if (could_be_queue(name)) {
        CupsQueue q;
        if (cups_find_queue(name, &q)) {
            from_queue(&q, out);
            return true;
        }
        cups_error = cups_last_error();
    }
    if (builtin(name, out)) return true;
    *error = cups_error ? cups_error : ERROR_INVALID_PRINTER_NAME;
    // A refused entry has been noted with its reason already.
    if (*error == RPC_S_SERVER_UNAVAILABLE && !refused) note_no_scheduler(name);
    return false;
}

namespace {

// The default printer `name`, a queue of a server that does not answer: it stays the default,
// so that opening it fails as any printer that cannot be opened, and no file is written in
// its place. The note names the server once per run.
void unreachable_default(const char *name, PrinterInfo *out) {
    char server[256];
    cups_dest_server(name, server, sizeof server);
    char key[320];
    snprintf(key, sizeof key, "default/%s", server);
    printer_note(key, true,
                 "Pellmark: the default printer %s is a queue of the CUPS server %s, which "
                 "does not answer",
                 name, server);
    CupsQueue q;
    memset(&q, 0, sizeof q);
    snprintf(q.name, sizeof q.name, "%.127s", name);
    q.formats = CUPS_TAKES_PDF;
    from_queue(&q, out);
}

}  // namespace

void registry_default_printer(PrinterInfo *out) {
    char name[256];
    if (cups_default_dest(name, sizeof name)) {
        if (from_profile(name, out)) return;
        CupsQueue q;
        if (cups_find_queue(name, &q)) {
            from_queue(&q, out);
            return;
        }
        if (cups_last_error() == RPC_S_SERVER_UNAVAILABLE) {
            unreachable_default(name, out);
            return;
        }
    } else if (cups_default_unreachable(name, sizeof name)) {
        unreachable_default(name, out);
        return;
    }
    builtin("PDF", out);
}

void registry_profile_entry(const PrinterInfo *printer, char *out, size_t size) {
    snprintf(out, size, "%s,%s", registry_driver_name(printer->driver), printer->port);
}
