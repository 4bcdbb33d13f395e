// What the print dialog needs to know about printers, asked of the spooler's own tables so
// that the dialog's look-ups neither show in the call trace nor count as the program's calls
// for the fault knob.
#pragma once

#include <cstddef>

#include "comdlg/print_form.h"
#include "win32_types.h"

// The default printer's name ("PDF" when nothing else is configured), cut to size - 1.
void dialog_default_printer(char *out, size_t size);
// True when the spooler knows a printer of that name.
bool dialog_printer_exists(const char *name);
// A new movable, unlocked block holding the printer's default DEVMODE; null when the printer
// is unknown or memory is short.
HGLOBAL dialog_default_devmode(const char *name);
// The device mode of a printer the spooler does not know but a driver describes (the
// Win32s road's "driver,port" entries, such as pdf.drv on a folder): the driver's defaults
// for `device` on `port`. Null for the spooler's own driver name, an unknown driver, or when
// memory is short.
HGLOBAL dialog_driver_devmode(const char *driver, const char *device, const char *port);
// A device mode with the general defaults (A4 or the system's paper, portrait, one copy) for
// a printer whose driver this system does not serve itself (a Win32s entry such as
// "epson,LPT1:"), so the dialog can still start on that printer. Null when memory is short.
HGLOBAL dialog_generic_devmode(const char *device);

// Calls `visit` for every printer the spooler knows, each name once, as --printers lists
// them: the built-in printers, the profile's [devices] entries, then the CUPS queues of every
// server the configuration names (a profile entry hides a queue of the same name).
void dialog_list_printers(PrinterVisit visit, void *context);

// Whether the printer takes paper of that size (tenths of a millimetre): file printers take
// any; a CUPS queue takes what its media list names. A queue that cannot tell takes it.
bool dialog_printer_takes_paper(const char *name, int width_tenth, int length_tenth);

// The three names of a DEVNAMES block, each cut to its field; all empty when the block is
// missing or malformed (offsets outside it, a text without its terminator).
struct DialogNames {
    char driver[64];
    char device[128];
    char port[256];
};
void dialog_read_names(HGLOBAL block, DialogNames *names);
