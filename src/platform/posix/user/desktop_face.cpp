// Choosing the desktop face and opening the desktop module: see desktop_face.h.
#include <dlfcn.h>
#include <limits.h>
#include <strings.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "diag/debug_log.h"
#include "kernel/profile.h"
#include "user/desktop_face.h"
#include "user/desktop_module.h"
#include "user/dialog_manager.h"

#ifndef PELLMARK_MODULE_DIR
#define PELLMARK_MODULE_DIR "/usr/local/lib/pellmark"
#endif

namespace {

enum FaceState { FACE_UNDECIDED, FACE_TERMINAL, FACE_DESKTOP };

FaceState face = FACE_UNDECIDED;
const DesktopModule *module = nullptr;  // set only while the face is the desktop

bool set(const char *name) {
    const char *value = getenv(name);
    return value && value[0];
}

// Whether the run asks for the desktop: PELLMARK_UI decides when it says "desktop" or
// "terminal"; otherwise a display and no terminal on standard input.
bool desktop_wanted() {
    const char *ui = getenv("PELLMARK_UI");
    if (ui && strcasecmp(ui, "terminal") == 0) return false;
    if (ui && strcasecmp(ui, "desktop") == 0) return true;
    return (set("DISPLAY") || set("WAYLAND_DISPLAY")) && !isatty(STDIN_FILENO);
}

void debug_write(const char *text) { DebugPrintf("%s", text); }

const DesktopHost host = {
    DESKTOP_MODULE_VERSION, debug_write,   window_from_handle, window_hwnd,
    window_control,         window_focus,  queue_post,         queue_take_for,
    dialog_take_message,    registry_find, profile_file_keys,
};

// Writes to `out` the module's path beside the running program (the build tree keeps it
// there). Result: false when the program's own path cannot be read or is too long.
bool beside_program(char *out, size_t size) {
    char self[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0) return false;
    self[n] = '\0';
    char *slash = strrchr(self, '/');
    if (!slash) return false;
    *slash = '\0';
    int written = snprintf(out, size, "%s/%s", self, DESKTOP_MODULE_FILE);
    return written > 0 && (size_t)written < size;
}

}  // namespace

bool desktop_module_path(char *out, size_t size) {
    char paths[2][PATH_MAX];
    int count = beside_program(paths[0], sizeof paths[0]) ? 1 : 0;
    snprintf(paths[count++], sizeof paths[0], "%s/%s", PELLMARK_MODULE_DIR, DESKTOP_MODULE_FILE);
    for (int i = 0; i < count; i++) {
        if (access(paths[i], F_OK) != 0) continue;
        snprintf(out, size, "%s", paths[i]);
        return true;
    }
    return false;
}

namespace {

// Opens the desktop module: the one beside the program, else the installed one. The first
// that exists is the one used; a module that fails to load is not passed over for another.
// Result: the module's table, or nullptr after a debug-log line saying why.
const DesktopModule *open_module() {
    char paths[2][PATH_MAX];
    int count = beside_program(paths[0], sizeof paths[0]) ? 1 : 0;
    snprintf(paths[count++], sizeof paths[0], "%s/%s", PELLMARK_MODULE_DIR, DESKTOP_MODULE_FILE);
    for (int i = 0; i < count; i++) {
        if (access(paths[i], F_OK) != 0) continue;
        void *handle = dlopen(paths[i], RTLD_NOW | RTLD_LOCAL);
        if (!handle) {
            DebugPrintf(
                "Desktop dialogs: cannot load the desktop module \"%s\": %s; using the "
                "terminal\n",
                paths[i], dlerror());
            return nullptr;
        }
        auto *table = (const DesktopModule *)dlsym(handle, DESKTOP_MODULE_SYMBOL);
        if (table && table->version == DESKTOP_MODULE_VERSION) return table;
        DebugPrintf(
            "Desktop dialogs: the desktop module \"%s\" is of another version; using "
            "the terminal\n",
            paths[i]);
        dlclose(handle);
        return nullptr;
    }
    DebugPrintf(
        "Desktop dialogs: cannot find the desktop module %s beside the program or in "
        "%s; using the terminal\n",
        DESKTOP_MODULE_FILE, PELLMARK_MODULE_DIR);
    return nullptr;
}

// Opens the module and starts GTK. Result: false when either fails (said in the debug log).
bool start_desktop() {
    const DesktopModule *m = open_module();
    if (!m) return false;
    if (m->start(&host)) {
        module = m;
        return true;
    }
    const char *display = getenv("WAYLAND_DISPLAY");
    if (!display || !display[0]) display = getenv("DISPLAY");
    DebugPrintf("Desktop dialogs: cannot open the display \"%s\"; using the terminal\n",
                display ? display : "");
    return false;
}

}  // namespace

bool desktop_face_active() {
    if (face == FACE_UNDECIDED)
        face = desktop_wanted() && start_desktop() ? FACE_DESKTOP : FACE_TERMINAL;
    return face == FACE_DESKTOP;
}

void desktop_pump() {
    if (module) module->pump();
}

bool desktop_dialog_show(Window *dialog, const DialogTemplate *t) {
    return module && module->dialog_show(dialog, t);
}

bool desktop_dialog_run_modal(Window *dialog, const DialogTemplate *t, INT_PTR *result) {
    return module && module->dialog_run_modal(dialog, t, result);
}

void desktop_dialog_text_changed(Window *w) {
    if (module) module->dialog_text_changed(w);
}

void desktop_dialog_removed(Window *dialog) {
    if (module) module->dialog_removed(dialog);
}

int desktop_message_box(const char *text, const char *caption, UINT type) {
    return module ? module->message_box(text, caption, type) : IDCANCEL;
}

bool desktop_print_dialog(PrintChoices *choices, PrinterCheck exists, PrinterSwitch switched) {
    return module && module->print_dialog(choices, exists, switched);
}

bool desktop_password_box(const char *server, const char *user, char *out, size_t size) {
    return module && module->password_box(server, user, out, size);
}
