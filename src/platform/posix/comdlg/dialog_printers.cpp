// What the print dialog needs to know about printers, from the spooler's own tables.
#include "comdlg/dialog_printers.h"

#include <strings.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "cups/cups_client.h"
#include "kernel/profile.h"
#include "platform/windows_services.h"
#include "spool/devmode_defaults.h"
#include "spool/printer_registry.h"

void dialog_default_printer(char *out, size_t size) {
    // The profile's "windows"/"device" value names it first, as "name,driver,port".
    char value[256];
    if (profile_file_value("windows", "device", value, sizeof value)) {
        size_t n = strcspn(value, ",");
        if (n > 0) {
            snprintf(out, size, "%.*s", (int)n, value);
            return;
        }
    }
    PrinterInfo printer;
    registry_default_printer(&printer);
    snprintf(out, size, "%s", printer.name);
}

bool dialog_printer_exists(const char *name) {
    PrinterInfo printer;
    DWORD error;
    return name[0] && registry_find(name, &printer, &error);
}

namespace {

// A new movable, unlocked block holding the printer's default DEVMODE; null when memory is short.
HGLOBAL devmode_block(const PrinterInfo &printer) {
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, (SIZE_T)PRINTER_DEVMODE_SIZE);
    DEVMODEA *devmode = block ? (DEVMODEA *)GlobalLock(block) : nullptr;
    if (!devmode) {
        if (block) GlobalFree(block);
        return nullptr;
    }
    devmode_defaults(&printer, devmode);
    GlobalUnlock(block);
    return block;
}

// Copies the text at `offset` of a block of `size` bytes into `out`, cut to fit; empty when
// the offset lies outside the block or the text has no terminator inside it.
void copy_name(const char *base, SIZE_T size, WORD offset, char *out, size_t room) {
    out[0] = 0;
    if (offset < sizeof(DEVNAMES) || offset >= size) return;
    size_t length = strnlen(base + offset, size - offset);
    if (length == size - offset) return;
    snprintf(out, room, "%.*s", (int)(length < room ? length : room - 1), base + offset);
}

}  // namespace

HGLOBAL dialog_default_devmode(const char *name) {
    PrinterInfo printer;
    DWORD error;
    if (!registry_find(name, &printer, &error)) return nullptr;
    return devmode_block(printer);
}

HGLOBAL dialog_driver_devmode(const char *driver, const char *device, const char *port) {
    char kind[16];
    snprintf(kind, sizeof kind, "%.*s", (int)strcspn(driver, "."), driver);  // "pdf.drv"
    PrinterDriver known = registry_driver_of(kind);
    if (known == DRIVER_NONE || known == DRIVER_CUPS) return nullptr;
    char entry[1200];
    snprintf(entry, sizeof entry, "%s,%s", kind, port);
    PrinterInfo printer;
    memset(&printer, 0, sizeof printer);
    if (!registry_parse_entry(entry, &printer)) return nullptr;
    snprintf(printer.name, sizeof printer.name, "%s", device);
    return devmode_block(printer);
}

HGLOBAL dialog_generic_devmode(const char *device) {
    PrinterInfo printer;
    memset(&printer, 0, sizeof printer);
    if (!registry_parse_entry("pdf,", &printer)) return nullptr;
    snprintf(printer.name, sizeof printer.name, "%s", device);
    return devmode_block(printer);
}

namespace {

struct ProfileVisit {
    PrinterVisit visit;
    void *context;
};

// A profile entry the spooler takes (a refused one is no printer).
void visit_profile_entry(const char *key, const char *, void *context) {
    ProfileVisit *v = (ProfileVisit *)context;
    PrinterInfo printer;
    DWORD error;
    if (registry_find(key, &printer, &error) && printer.origin == ORIGIN_PROFILE)
        v->visit(printer.name, PRINTER_OWN, v->context);
}

// The queues of every server; room for as many as --printers lists.
const int LISTED_QUEUES = 512;

}  // namespace

void dialog_list_printers(PrinterVisit visit, void *context) {
    const char *const builtins[] = {"PDF", "PostScript"};
    for (const char *name : builtins) {
        PrinterInfo printer;
        DWORD error;
        if (registry_find(name, &printer, &error) && printer.origin == ORIGIN_BUILTIN)
            visit(printer.name, PRINTER_OWN, context);
    }
    ProfileVisit v = {visit, context};
    profile_file_keys("devices", visit_profile_entry, &v);
    CupsQueue *queues = static_cast<CupsQueue *>(calloc(LISTED_QUEUES, sizeof(CupsQueue)));
    if (!queues) return;
    int count = cups_list_queues(queues, LISTED_QUEUES);
    char own[256];
    cups_server_name(own, sizeof own);
    for (int i = 0; i < count; i++) {
        // A profile entry of the same name is the printer of that name, unless it is refused.
        char value[8];
        PrinterInfo printer;
        DWORD error;
        if (profile_file_value("devices", queues[i].name, value, sizeof value) &&
            registry_find(queues[i].name, &printer, &error) && printer.origin != ORIGIN_CUPS)
            continue;
        visit(queues[i].name,
              strcmp(queues[i].server, own) == 0 ? PRINTER_QUEUE : PRINTER_ADDED_QUEUE, context);
    }
    free(queues);
}

bool dialog_printer_takes_paper(const char *name, int width_tenth, int length_tenth) {
    PrinterInfo printer;
    DWORD error;
    if (!registry_find(name, &printer, &error) || printer.driver != DRIVER_CUPS) return true;
    return cups_queue_has_media(printer.port, width_tenth * 10, length_tenth * 10) != 0;
}

void dialog_read_names(HGLOBAL block, DialogNames *names) {
    memset(names, 0, sizeof *names);
    SIZE_T size = block ? GlobalSize(block) : 0;
    const char *base = size >= sizeof(DEVNAMES) ? (const char *)GlobalLock(block) : nullptr;
    if (!base) return;
    const DEVNAMES *header = (const DEVNAMES *)base;
    copy_name(base, size, header->wDriverOffset, names->driver, sizeof names->driver);
    copy_name(base, size, header->wDeviceOffset, names->device, sizeof names->device);
    copy_name(base, size, header->wOutputOffset, names->port, sizeof names->port);
    GlobalUnlock(block);
}
