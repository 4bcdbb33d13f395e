// The boundary between the program and its desktop module (pellmark-desktop.so), the GTK
// side of the desktop face. The module is opened only when a run chooses the desktop, so a
// terminal or headless run never loads the display toolkit.
//
// The module exports one table of entry points under DESKTOP_MODULE_SYMBOL; the program
// hands it, at start, the table of the program's own services it calls back into (the window
// table, the message queue, the debug log, the printers and the profile). Both tables carry
// DESKTOP_MODULE_VERSION: a module from another build of the program is refused.
#pragma once

#include "comdlg/print_form.h"
#include "spool/printer_registry.h"
#include "user/dialog_templates.h"
#include "user/window_table.h"

// Raised whenever either table or a record they pass (Window, DialogTemplate, PrintChoices,
// PrinterInfo) changes its layout.
const int DESKTOP_MODULE_VERSION = 3;
#define DESKTOP_MODULE_SYMBOL "pellmark_desktop_module"
#define DESKTOP_MODULE_FILE "pellmark-desktop.so"

// What the module may call in the program.
struct DesktopHost {
    int version;
    void (*debug_write)(const char *text);  // one finished text for the debug log
    Window *(*window_from_handle)(int handle);
    HWND (*window_hwnd)(const Window *w);
    Window *(*window_control)(const Window *dialog, int id);
    int (*window_focus)();
    bool (*queue_post)(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
    bool (*queue_take_for)(int dialog, MSG *out);
    bool (*dialog_take_message)(Window *dialog, const MSG *msg);
    bool (*registry_find)(const char *name, PrinterInfo *out, DWORD *error);
    int (*profile_file_keys)(const char *section,
                             void (*visit)(const char *key, const char *value, void *context),
                             void *context);
};

// What the program calls in the module; the calls are those of desktop_face.h.
struct DesktopModule {
    int version;
    // Keeps `host` (it must outlive the module) and starts GTK in the C locale. Result: false
    // when no display opens or the host is of another version.
    bool (*start)(const DesktopHost *host);
    void (*pump)();
    bool (*dialog_show)(Window *dialog, const DialogTemplate *t);
    bool (*dialog_run_modal)(Window *dialog, const DialogTemplate *t, INT_PTR *result);
    void (*dialog_text_changed)(Window *w);
    void (*dialog_removed)(Window *dialog);
    int (*message_box)(const char *text, const char *caption, UINT type);
    bool (*print_dialog)(PrintChoices *choices, PrinterCheck exists, PrinterSwitch switched);
    bool (*password_box)(const char *server, const char *user, char *out, size_t size);
};
