// Starting GTK in the desktop module and handling its events.
#include <gtk/gtk.h>

#include "desktop/desktop_gtk.h"

bool desktop_gtk_start() {
    // The documents are written with printf and need a decimal point whatever the user's
    // locale says, so GTK must not set the locale.
    gtk_disable_setlocale();
    return gtk_init_check(nullptr, nullptr);
}

void desktop_gtk_pump() {
    while (gtk_events_pending()) gtk_main_iteration_do(FALSE);
}
