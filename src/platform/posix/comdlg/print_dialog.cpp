// PrintDlgA on a terminal or the desktop.
//
// On the desktop (desktop_face.h) the dialog is GTK's print dialog over the same choices, shown
// by the desktop module.
// When stdin and stderr are terminals the dialog is a short form on stderr that edits the
// device mode it was given and hands the chosen printer back in hDevNames. It starts on the
// printer hDevNames names (with that printer's defaults when no device mode is given), else
// on the device mode's printer, else on the default printer. Without a terminal nobody can
// answer: the dialog fails at once with CDERR_DIALOGFAILURE and says so in one line, so a
// headless run never waits.
//
// Copies and collation come back as the documented dialog hands them back: in nCopies and
// the PD_COLLATE flag, with one uncollated copy in the device mode, so that the caller prints
// them; only a caller that sets PD_USEDEVMODECOPIESANDCOLLATE finds them in the device mode
// (and nCopies 1).
//
// Trace: PrintDlgA {flags, devmode (as returned), device (the chosen printer), copies}.
// Fault knob: PrintDlgA=0 is a cancelled dialog; any other value is OK pressed at once, with
// the settings unchanged and the starting printer in hDevNames.
#include <strings.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "comdlg/dialog_printers.h"
#include "comdlg/print_form.h"
#include "core/trace.h"
#include "platform/windows_services.h"
#include "printer/dev_names.h"
#include "printer/paper_tables.h"
#include "user/desktop_face.h"

#ifndef CDERR_STRUCTSIZE
#define CDERR_STRUCTSIZE 0x0001
#endif
#ifndef CDERR_DIALOGFAILURE
#define CDERR_DIALOGFAILURE 0xFFFF
#endif
#ifndef CDERR_MEMALLOCFAILURE
#define CDERR_MEMALLOCFAILURE 0x0009
#endif
#ifndef PDERR_PRINTERNOTFOUND
#define PDERR_PRINTERNOTFOUND 0x100B
#endif

namespace {

DWORD last_dialog_error = 0;

const char SPOOLER_DRIVER[] = "WINSPOOL";

// Where the dialog started: the printer, and the driver and port to hand back while the user
// keeps that printer. `made` tells that the dialog made the device mode itself, so Cancel
// gives it back and the copies start from nCopies.
struct Start {
    char printer[FORM_PRINTER_SIZE];
    char driver[64];
    char port[256];
    bool made;
};

// The printer a device mode is for: its device name when the spooler knows it, else the
// default printer. A device name fills at most 32 bytes and need not be terminated; a name
// that fills the field was cut from a longer one and is kept as it is, so that the caller
// can still recognise its printer.
void printer_of(const DEVMODEA *devmode, char *out, size_t size) {
    char name[CCHDEVICENAME + 1];
    memcpy(name, devmode->dmDeviceName, CCHDEVICENAME);
    name[CCHDEVICENAME] = 0;
    bool cut = strlen(name) >= CCHDEVICENAME - 1;
    if (name[0] && (cut || dialog_printer_exists(name)))
        snprintf(out, size, "%s", name);
    else
        dialog_default_printer(out, size);
}

// Starts on the printer the caller named in hDevNames. Without a device mode the dialog makes
// that printer's defaults (the spooler's, or its driver's for a driver-road printer the spooler
// does not know, or general ones for a driver it does not serve). False when there is no
// name, or no device mode can be had for it.
bool start_on_names(LPPRINTDLGA dialog, Start *start) {
    DialogNames names;
    dialog_read_names(dialog->hDevNames, &names);
    if (!names.device[0]) return false;
    if (!dialog->hDevMode) {
        HGLOBAL block = dialog_default_devmode(names.device);
        bool driver_road = names.driver[0] && strcasecmp(names.driver, SPOOLER_DRIVER) != 0;
        if (!block && driver_road)
            block = dialog_driver_devmode(names.driver, names.device, names.port);
        // A driver this system does not serve still names the job's printer: the dialog
        // starts on it with general defaults, never on another printer.
        if (!block && driver_road) block = dialog_generic_devmode(names.device);
        if (!block) return false;
        dialog->hDevMode = block;
        start->made = true;
    }
    snprintf(start->printer, sizeof start->printer, "%s", names.device);
    if (names.driver[0]) snprintf(start->driver, sizeof start->driver, "%s", names.driver);
    snprintf(start->port, sizeof start->port, "%s", names.port);
    return true;
}

// Makes sure the dialog holds a device mode and knows its starting printer. False when none
// could be had (error recorded).
bool open_dialog(LPPRINTDLGA dialog, Start *start) {
    memset(start, 0, sizeof *start);
    snprintf(start->driver, sizeof start->driver, "%s", SPOOLER_DRIVER);
    if (start_on_names(dialog, start)) return true;
    if (dialog->hDevMode) {
        const DEVMODEA *devmode = (const DEVMODEA *)GlobalLock(dialog->hDevMode);
        if (!devmode) {
            last_dialog_error = CDERR_MEMALLOCFAILURE;
            return false;
        }
        printer_of(devmode, start->printer, sizeof start->printer);
        GlobalUnlock(dialog->hDevMode);
        return true;
    }
    dialog_default_printer(start->printer, sizeof start->printer);
    dialog->hDevMode = dialog_default_devmode(start->printer);
    start->made = dialog->hDevMode != nullptr;
    if (start->made) return true;
    last_dialog_error = PDERR_PRINTERNOTFOUND;
    return false;
}

// Gives back a device mode the dialog made itself, so that after a Cancel or a failure the
// caller's hDevMode is as it was.
void close_unchosen(LPPRINTDLGA dialog, const Start *start) {
    if (!start->made || !dialog->hDevMode) return;
    GlobalFree(dialog->hDevMode);
    dialog->hDevMode = nullptr;
}

// The choices the form starts from, read from the device mode; the copies and collation from
// the caller's nCopies and PD_COLLATE when the dialog made the device mode.
void choices_from(const DEVMODEA *devmode, const LPPRINTDLGA dialog, const Start *start,
                  PrintChoices *c) {
    memset(c, 0, sizeof *c);
    snprintf(c->printer, sizeof c->printer, "%s", start->printer);
    c->copies = devmode->dmCopies > 0 ? devmode->dmCopies : 1;
    c->collate = devmode->dmCollate == DMCOLLATE_TRUE;
    if (start->made) {
        c->copies = dialog->nCopies > 0 ? dialog->nCopies : 1;
        c->collate = (dialog->Flags & PD_COLLATE) != 0;
    }
    c->orientation =
        devmode->dmOrientation == DMORIENT_LANDSCAPE ? DMORIENT_LANDSCAPE : DMORIENT_PORTRAIT;
    c->paper = devmode->dmPaperSize;
    c->paper_width = devmode->dmPaperWidth;
    c->paper_length = devmode->dmPaperLength;
    c->printers = dialog_list_printers;
}

// Writes the orientation and paper the user changed into the device mode and marks them in
// dmFields; settings the user left alone keep their values and bits.
void apply_choices(const PrintChoices *c, DEVMODEA *devmode) {
    if (c->orientation_changed) {
        devmode->dmOrientation = (short)c->orientation;
        devmode->dmFields |= DM_ORIENTATION;
    }
    if (c->paper_changed) {
        devmode->dmPaperSize = (short)c->paper;
        devmode->dmFields |= DM_PAPERSIZE;
        devmode->dmFields &= ~(DWORD)(DM_PAPERWIDTH | DM_PAPERLENGTH | DM_FORMNAME);
        if (c->paper == DMPAPER_USER) {
            devmode->dmPaperWidth = (short)c->paper_width;
            devmode->dmPaperLength = (short)c->paper_length;
            devmode->dmFields |= DM_PAPERWIDTH | DM_PAPERLENGTH;
        }
    }
}

// Hands the copies and collation back where the caller asked for them: in the device mode
// under PD_USEDEVMODECOPIESANDCOLLATE, else in nCopies and PD_COLLATE with the device mode
// left at one uncollated copy (its dmFields bits as they were).
void hand_back_copies(LPPRINTDLGA dialog, DEVMODEA *devmode, int copies, bool collate) {
    if (dialog->Flags & PD_USEDEVMODECOPIESANDCOLLATE) {
        devmode->dmCopies = (short)copies;
        devmode->dmCollate = collate ? DMCOLLATE_TRUE : DMCOLLATE_FALSE;
        devmode->dmFields |= DM_COPIES | DM_COLLATE;
        dialog->nCopies = 1;
        dialog->Flags &= ~(DWORD)PD_COLLATE;
        return;
    }
    dialog->nCopies = (WORD)copies;
    if (collate)
        dialog->Flags |= PD_COLLATE;
    else
        dialog->Flags &= ~(DWORD)PD_COLLATE;
    devmode->dmCopies = 1;
    devmode->dmCollate = DMCOLLATE_FALSE;
}

// Replaces the dialog's hDevNames with a new block of the three names. False when memory is
// short.
bool set_dev_names(LPPRINTDLGA dialog, const char *driver, const char *printer, const char *port) {
    HGLOBAL names = MakeDevNames(driver, printer, port);
    if (!names) return false;
    if (dialog->hDevNames) GlobalFree(dialog->hDevNames);
    dialog->hDevNames = names;
    return true;
}

// Takes the form's choices into the dialog's memory. A different printer gets its own default
// device mode, with every setting of the form (already fitted to that printer) carried over;
// the same printer keeps the driver and port it started with. False on failure (recorded).
bool take_choices(LPPRINTDLGA dialog, PrintChoices *c, const Start *start) {
    if (c->printer_changed) {
        HGLOBAL fresh = dialog_default_devmode(c->printer);
        if (!fresh) {
            last_dialog_error = PDERR_PRINTERNOTFOUND;
            return false;
        }
        GlobalFree(dialog->hDevMode);
        dialog->hDevMode = fresh;
        c->orientation_changed = c->paper_changed = true;
    }
    DEVMODEA *devmode = (DEVMODEA *)GlobalLock(dialog->hDevMode);
    if (!devmode) {
        last_dialog_error = CDERR_MEMALLOCFAILURE;
        return false;
    }
    apply_choices(c, devmode);
    hand_back_copies(dialog, devmode, c->copies, c->collate);
    GlobalUnlock(dialog->hDevMode);
    bool named = c->printer_changed ? set_dev_names(dialog, SPOOLER_DRIVER, c->printer, "")
                                    : set_dev_names(dialog, start->driver, c->printer, start->port);
    if (named) return true;
    last_dialog_error = CDERR_MEMALLOCFAILURE;
    return false;
}

// The paper of the choices as a size in tenths of a millimetre; false for a code the paper
// table does not know.
bool paper_size(const PrintChoices *c, int *width, int *length) {
    if (c->paper == DMPAPER_USER) {
        *width = c->paper_width;
        *length = c->paper_length;
        return *width > 0 && *length > 0;
    }
    for (const PaperForm *f = paper_forms; f->name; f++) {
        if (f->code != c->paper) continue;
        *width = (int)(f->width_mm * 10 + 0.5);
        *length = (int)(f->length_mm * 10 + 0.5);
        return true;
    }
    return false;
}

// The form's answer to a change of printer: what the new printer supports is carried over,
// what it does not is replaced by its own default, and the note says what was replaced.
void fit_to_printer(PrintChoices *c) {
    c->note[0] = 0;
    HGLOBAL block = dialog_default_devmode(c->printer);
    const DEVMODEA *dm = block ? (const DEVMODEA *)GlobalLock(block) : nullptr;
    if (!dm) {
        if (block) GlobalFree(block);
        return;
    }
    if (!(dm->dmFields & DM_COPIES)) c->copies = 1;
    if (!(dm->dmFields & DM_COLLATE) || dm->dmSpecVersion <= 0x30A) c->collate = false;
    int width = 0, length = 0;
    bool known = paper_size(c, &width, &length);
    if (!known || !dialog_printer_takes_paper(c->printer, width, length)) {
        const char *old = print_form_paper_name(c->paper);
        snprintf(c->note, sizeof c->note, "%s does not take %s paper: its own paper is used.\n",
                 c->printer, old ? old : "that");
        c->paper = dm->dmPaperSize;
        c->paper_width = dm->dmPaperWidth;
        c->paper_length = dm->dmPaperLength;
    }
    GlobalUnlock(block);
    GlobalFree(block);
}

// OK pressed without changes: the settings stay as they are; the starting printer goes to
// hDevNames.
BOOL accept_unchanged(LPPRINTDLGA dialog) {
    Start start;
    if (!open_dialog(dialog, &start)) return FALSE;
    PrintChoices choices;
    const DEVMODEA *devmode = (const DEVMODEA *)GlobalLock(dialog->hDevMode);
    if (devmode) {
        choices_from(devmode, dialog, &start, &choices);
        GlobalUnlock(dialog->hDevMode);
        if (take_choices(dialog, &choices, &start)) return TRUE;
    } else {
        last_dialog_error = CDERR_MEMALLOCFAILURE;
    }
    close_unchosen(dialog, &start);
    return FALSE;
}

// The form that asks the user: on the terminal or the desktop.
typedef bool (*PrintForm)(PrintChoices *choices, PrinterCheck exists, PrinterSwitch switched);

// Runs `form` over the dialog's settings and takes what the user accepted.
BOOL run_form(LPPRINTDLGA dialog, PrintForm form) {
    Start start;
    if (!open_dialog(dialog, &start)) return FALSE;
    PrintChoices choices;
    const DEVMODEA *devmode = (const DEVMODEA *)GlobalLock(dialog->hDevMode);
    if (!devmode) {
        last_dialog_error = CDERR_MEMALLOCFAILURE;
        close_unchosen(dialog, &start);
        return FALSE;
    }
    choices_from(devmode, dialog, &start, &choices);
    GlobalUnlock(dialog->hDevMode);
    if (form(&choices, dialog_printer_exists, fit_to_printer) &&
        take_choices(dialog, &choices, &start))
        return TRUE;
    close_unchosen(dialog, &start);
    return FALSE;
}

// Adds the returned device mode, printer and copies to the trace line.
void trace_result(TraceLine *t, LPPRINTDLGA dialog) {
    if (!t->active) return;
    const DEVMODEA *devmode =
        dialog->hDevMode ? (const DEVMODEA *)GlobalLock(dialog->hDevMode) : nullptr;
    trace_devmode(t, "devmode", devmode);
    if (devmode) GlobalUnlock(dialog->hDevMode);
    DialogNames names;
    dialog_read_names(dialog->hDevNames, &names);
    if (names.device[0])
        trace_str(t, "device", names.device);
    else
        trace_null(t, "device");
    trace_int(t, "copies", dialog->nCopies);
}

}  // namespace

BOOL WINAPI PrintDlgA(LPPRINTDLGA dialog) {
    TraceLine t;
    trace_begin(&t, "PrintDlgA");
    last_dialog_error = 0;
    if (!dialog || dialog->lStructSize != sizeof(PRINTDLGA)) {
        last_dialog_error = CDERR_STRUCTSIZE;
        return (BOOL)trace_end(&t, FALSE);
    }
    trace_int(&t, "flags", dialog->Flags);
    long long forced;
    if (fault_check("PrintDlgA", &forced)) {
        BOOL ok = forced != 0 && accept_unchanged(dialog);
        trace_result(&t, dialog);
        return (BOOL)trace_fault(&t, ok);
    }
    BOOL ok = FALSE;
    if (desktop_face_active()) {
        ok = run_form(dialog, desktop_print_dialog);
    } else if (!isatty(STDIN_FILENO) || !isatty(STDERR_FILENO)) {
        fputs("Print dialog: not shown, stdin and stderr are not both terminals\n", stderr);
        last_dialog_error = CDERR_DIALOGFAILURE;
    } else {
        ok = run_form(dialog, print_form_run);
    }
    trace_result(&t, dialog);
    return (BOOL)trace_end(&t, ok);
}

DWORD WINAPI CommDlgExtendedError(void) { return last_dialog_error; }
