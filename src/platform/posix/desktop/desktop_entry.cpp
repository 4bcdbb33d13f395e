// The desktop module's boundary: its exported table of entry points, and the program's
// services it calls, reached through the host table the program hands over at start.
//
// The module's code calls the program's functions by their usual names; the definitions here
// forward them to the host, so the module links with nothing of the program's and every
// name it needs is proven present when it is linked.
#include <cstdarg>
#include <cstdio>

#include "desktop/desktop_gtk.h"
#include "desktop/print_dialog_gtk.h"
#include "diag/debug_log.h"
#include "kernel/profile.h"
#include "user/dialog_manager.h"

namespace {

const DesktopHost *host = nullptr;

bool start(const DesktopHost *h) { return desktop_host_set(h) && desktop_gtk_start(); }

}  // namespace

bool desktop_host_set(const DesktopHost *h) {
    if (!h || h->version != DESKTOP_MODULE_VERSION) return false;
    host = h;
    return true;
}

// The debug log's lines are short; a longer one is cut at the buffer's end.
void DebugPrintf(const char *format, ...) {
    char text[1024];
    va_list args;
    va_start(args, format);
    vsnprintf(text, sizeof text, format, args);
    va_end(args);
    host->debug_write(text);
}

Window *window_from_handle(int handle) { return host->window_from_handle(handle); }
HWND window_hwnd(const Window *w) { return host->window_hwnd(w); }
Window *window_control(const Window *dialog, int id) { return host->window_control(dialog, id); }
int window_focus() { return host->window_focus(); }

bool queue_post(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    return host->queue_post(window, message, wparam, lparam);
}

bool queue_take_for(int dialog, MSG *out) { return host->queue_take_for(dialog, out); }

bool dialog_take_message(Window *dialog, const MSG *msg) {
    return host->dialog_take_message(dialog, msg);
}

bool registry_find(const char *name, PrinterInfo *out, DWORD *error) {
    return host->registry_find(name, out, error);
}

int profile_file_keys(const char *section,
                      void (*visit)(const char *key, const char *value, void *context),
                      void *context) {
    return host->profile_file_keys(section, visit, context);
}

// The one symbol the module exports.
extern "C" __attribute__((visibility("default"))) const DesktopModule pellmark_desktop_module = {
    DESKTOP_MODULE_VERSION,
    start,
    desktop_gtk_pump,
    desktop_gtk_dialog_show,
    desktop_gtk_dialog_run_modal,
    desktop_gtk_dialog_text_changed,
    desktop_gtk_dialog_removed,
    desktop_gtk_message_box,
    print_dialog_gtk_run,
    desktop_gtk_password_box,
};
