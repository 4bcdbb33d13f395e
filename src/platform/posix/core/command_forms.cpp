// `--version` (the program and the libraries it runs on) and `--printers` (every printer a
// report can be sent to, as lpstat -p -d lists them).
#include "core/command_forms.h"

#include <cairo.h>
#include <cups/cups.h>
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include <hb.h>
#include <libdeflate.h>
#include <strings.h>

#include <cstdio>
#include <cstring>

#include "comdlg/dialog_printers.h"
#include "cups/cups_client.h"
#include "kernel/profile.h"
#include "spool/printer_registry.h"
#include "user/desktop_face.h"

namespace {

const int MAX_LISTED_QUEUES = 512;

// Writes "pellmark VERSION" and one line per library, with the version this run links.
void print_version() {
    printf("pellmark %s\n", PELLMARK_VERSION);
    printf("cairo %s\n", cairo_version_string());
    printf("libcups %d.%d.%d\n", CUPS_VERSION_MAJOR, CUPS_VERSION_MINOR, CUPS_VERSION_PATCH);
    int fc = FcGetVersion();
    printf("fontconfig %d.%d.%d\n", fc / 10000, fc / 100 % 100, fc % 100);
    FT_Library library;
    if (FT_Init_FreeType(&library) == 0) {
        FT_Int major, minor, patch;
        FT_Library_Version(library, &major, &minor, &patch);
        printf("FreeType %d.%d.%d\n", major, minor, patch);
        FT_Done_FreeType(library);
    }
    printf("HarfBuzz %s\n", hb_version_string());
    printf("libdeflate %s\n", LIBDEFLATE_VERSION_STRING);
    char module[4096];
    if (desktop_module_path(module, sizeof module))
        printf("desktop module %s (GTK 3)\n", module);
    else
        printf("desktop module not installed: dialogs stay on the terminal\n");
}

struct Listing {
    const char *default_name;
    int count;
};

// One printer line: "printer NAME is KIND" and " (default)" for the default printer.
void print_printer(Listing *listing, const char *name, const char *kind) {
    bool is_default = strcasecmp(name, listing->default_name) == 0;
    printf("printer %s: %s%s\n", name, kind, is_default ? " (default)" : "");
    listing->count++;
}

void print_profile_entry(const char *key, const char *, void *context) {
    Listing *listing = (Listing *)context;
    PrinterInfo printer;
    DWORD error;
    // An entry that is refused is said on stderr by the look-up and is no printer.
    if (!registry_find(key, &printer, &error) || printer.origin != ORIGIN_PROFILE) return;
    char entry[1200], kind[1300];
    registry_profile_entry(&printer, entry, sizeof entry);
    snprintf(kind, sizeof kind, "profile printer %s", entry);
    print_printer(listing, printer.name, kind);
}

// Built-in printers, the profile's [devices] entries and the CUPS queues, each name once:
// the printer a report would go to under that name (a profile entry hides a queue or a
// built-in printer of the same name). Then the default, as lpstat -d says it.
int print_printers() {
    char default_name[256];
    dialog_default_printer(default_name, sizeof default_name);
    Listing listing = {default_name, 0};
    const char *const builtins[] = {"PDF", "PostScript"};
    for (const char *name : builtins) {
        PrinterInfo printer;
        DWORD error;
        if (!registry_find(name, &printer, &error) || printer.origin != ORIGIN_BUILTIN) continue;
        print_printer(&listing, printer.name,
                      printer.driver == DRIVER_PDF
                          ? "built-in, a PDF file beside each report"
                          : "built-in, a PostScript file beside each report");
    }
    profile_file_keys("devices", print_profile_entry, &listing);
    static CupsQueue queues[MAX_LISTED_QUEUES];
    int count = cups_list_queues(queues, MAX_LISTED_QUEUES);
    // Whether the first scheduler answered: the queues of added servers may still be listed.
    bool first_down = cups_last_error() != 0;
    char server[256];
    cups_server_name(server, sizeof server);
    for (int i = 0; i < count; i++) {
        PrinterInfo printer;
        DWORD error;
        if (!registry_find(queues[i].name, &printer, &error) || printer.origin != ORIGIN_CUPS)
            continue;
        char kind[512];
        snprintf(kind, sizeof kind, "CUPS queue on %s (%s)", queues[i].server,
                 queues[i].make_and_model[0] ? queues[i].make_and_model : "no model");
        print_printer(&listing, printer.name, kind);
    }
    if (first_down)
        fprintf(stderr, "pellmark: the CUPS scheduler at %s did not answer: no queue listed\n",
                server);
    printf("system default destination: %s\n", default_name);
    return 0;
}

}  // namespace

bool command_form(int argc, char **argv, int *status) {
    if (argc < 2) return false;
    if (strcmp(argv[1], "--version") == 0) {
        print_version();
        *status = 0;
    } else if (strcmp(argv[1], "--printers") == 0) {
        *status = print_printers();
    } else {
        return false;
    }
    if (fflush(stdout) != 0) *status = 1;
    return true;
}
