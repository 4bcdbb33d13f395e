// Choosing the desktop face and starting GTK: see desktop_face.h.
#include <gtk/gtk.h>
#include <strings.h>
#include <unistd.h>

#include <cstdlib>

#include "diag/debug_log.h"
#include "user/desktop_face.h"

namespace {

enum FaceState { FACE_UNDECIDED, FACE_TERMINAL, FACE_DESKTOP };

FaceState face = FACE_UNDECIDED;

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

// Starts GTK. GTK must leave the C locale alone: the documents are written with printf and
// need a decimal point whatever the user's locale says. Result: false when no display opens.
bool start_gtk() {
    gtk_disable_setlocale();
    if (gtk_init_check(nullptr, nullptr)) return true;
    const char *display = getenv("WAYLAND_DISPLAY");
    if (!display || !display[0]) display = getenv("DISPLAY");
    DebugPrintf("Desktop dialogs: cannot open the display \"%s\"; using the terminal\n",
                display ? display : "");
    return false;
}

}  // namespace

bool desktop_face_active() {
    if (face == FACE_UNDECIDED)
        face = desktop_wanted() && start_gtk() ? FACE_DESKTOP : FACE_TERMINAL;
    return face == FACE_DESKTOP;
}

void desktop_pump() {
    if (face != FACE_DESKTOP) return;
    while (gtk_events_pending()) gtk_main_iteration_do(FALSE);
}
