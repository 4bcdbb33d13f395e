// The print dialog's form on a terminal: printer, copies, orientation, paper and collation,
// shown on stderr and answered on stdin.
#pragma once

#include <cstddef>

const size_t FORM_PRINTER_SIZE = 128;

// What a printer the user can choose is: one of Pellmark's own (built-in or a profile entry),
// a queue of the CUPS server libcups finds, or a queue of a server the profile adds.
enum PrinterKind { PRINTER_OWN, PRINTER_QUEUE, PRINTER_ADDED_QUEUE };
typedef void (*PrinterVisit)(const char *name, PrinterKind kind, void *context);
// Calls `visit` once for every printer the user can choose, in the order --printers lists them.
typedef void (*PrinterList)(PrinterVisit visit, void *context);

// What the form shows and the user may change. `*_changed` tell which settings the user
// touched, so that only those are written back to the device mode.
struct PrintChoices {
    char printer[FORM_PRINTER_SIZE];
    int copies;
    int orientation;  // DMORIENT_PORTRAIT or DMORIENT_LANDSCAPE
    int paper;        // DMPAPER_ code; DMPAPER_USER for a size given by width and length
    int paper_width, paper_length;  // tenths of a millimetre, for DMPAPER_USER
    bool collate;
    char note[FORM_PRINTER_SIZE + 64];  // shown once after a change of printer, "" for none
    PrinterList printers;               // the printers to offer; null: none listed
    bool printer_changed, copies_changed, orientation_changed, paper_changed, collate_changed;
};

// Tells whether a printer of that name exists (the form refuses others).
typedef bool (*PrinterCheck)(const char *name);

// Fits the other settings to a printer the user has just chosen (may write `note`).
typedef void (*PrinterSwitch)(PrintChoices *choices);

// Runs the form until the user accepts (Enter) or cancels ("c", or the end of input).
// Must be called only when stdin and stderr are terminals. Result: true when accepted.
bool print_form_run(PrintChoices *choices, PrinterCheck exists, PrinterSwitch switched);

// The name of a paper code for the form ("A4"), or null for a code it does not name.
const char *print_form_paper_name(int code);
// The paper code for a name (ASCII case ignored) or a number; 0 when neither.
int print_form_paper_code(const char *text);
