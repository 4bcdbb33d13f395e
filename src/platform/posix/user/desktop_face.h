// The desktop face of the dialog manager: dialogs, message boxes and the print dialog as
// GTK windows when the program runs on a desktop without a terminal.
//
// The face is chosen once, at the first dialog of the run: PELLMARK_UI=terminal keeps the
// terminal face, PELLMARK_UI=desktop asks for the desktop, and otherwise the desktop is used
// when DISPLAY or WAYLAND_DISPLAY is set and standard input is not a terminal. Only then is the
// desktop module (pellmark-desktop.so, the GTK side) opened and GTK started, so a terminal or
// headless run neither loads the toolkit nor opens a display connection. A module that cannot
// be found or loaded, or a display that cannot be opened, leaves the terminal face in place
// and says so in the debug log.
//
// The windows stand for the records of the window table: the records keep texts, list lines
// and procedures, and the desktop side mirrors them. Button clicks and the Esc and Enter keys
// enter the thread's queue as the messages Windows would queue, so that IsDialogMessageA and
// the dialog procedures see them as on Windows.
#pragma once

#include "comdlg/print_form.h"
#include "platform/windows_services.h"
#include "user/dialog_templates.h"
#include "user/window_table.h"

// The desktop module this run would open (beside the program, else the installed one),
// without opening it: false when there is none, and the dialogs stay on the terminal.
bool desktop_module_path(char *out, size_t size);
// True when this run's dialogs are desktop windows (GTK started). Decided on the first call.
bool desktop_face_active();
// Handles the desktop's pending events without waiting; nothing when GTK was never started.
void desktop_pump();

// Builds from its template `t` and shows the window of a dialog whose procedure has seen
// WM_INITDIALOG (a modeless dialog is shown only when its template makes it visible). Result: false
// when no window could be made; the record then stays usable without one.
bool desktop_dialog_show(Window *dialog, const DialogTemplate *t);
// Runs a modal dialog until its procedure calls EndDialog, with the value given to EndDialog
// in *result. The window goes with the record (desktop_dialog_removed). Result: false when
// no window could be made (nothing was shown; the caller runs the dialog its own way).
bool desktop_dialog_run_modal(Window *dialog, const DialogTemplate *t, INT_PTR *result);
// A window's text changed: the caption or control on the screen follows.
void desktop_dialog_text_changed(Window *w);
// The dialog record is going away: its window is destroyed.
void desktop_dialog_removed(Window *dialog);

// A modal message box with the caption, text, icon, buttons and default button of `type`
// (MB_ flags). Result: the id of the button pressed (IDOK, IDCANCEL, IDRETRY, ...).
int desktop_message_box(const char *text, const char *caption, UINT type);
// The desktop's print dialog over the print form's choices (see the module's
// print_dialog_gtk.h). Result: true when the user pressed Print.
bool desktop_print_dialog(PrintChoices *choices, PrinterCheck exists, PrinterSwitch switched);
// The desktop's password box for a print server (see hook_ask_password). Result: true with
// the password typed; false when the user cancelled or no desktop is up.
bool desktop_password_box(const char *server, const char *user, char *out, size_t size);
