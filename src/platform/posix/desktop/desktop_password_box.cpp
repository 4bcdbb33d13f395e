// The desktop's password box for a print server that asks who the user is.
#include <gtk/gtk.h>

#include <cstring>

#include "desktop/desktop_gtk.h"
#include "desktop/desktop_layout.h"

// A modal box "Password for USER on SERVER" with a hidden entry, OK (the default, also Enter)
// and Cancel. Result: true with the password in `out` (cut to size - 1) after OK; false after
// Cancel, Esc or the close box. The typed text is wiped from the entry before it goes.
bool desktop_gtk_password_box(const char *server, const char *user, char *out, size_t size) {
    out[0] = '\0';
    GtkWidget *box =
        gtk_dialog_new_with_buttons("Pellmark - Password", nullptr, GTK_DIALOG_MODAL, "Cancel",
                                    GTK_RESPONSE_CANCEL, "OK", GTK_RESPONSE_OK, nullptr);
    char text[1024];
    g_snprintf(text, sizeof text, "Password for %s on %s", user, server);
    char shown[2048];
    desktop_utf8(text, shown, sizeof shown);
    GtkWidget *label = gtk_label_new(shown);
    GtkWidget *entry = gtk_entry_new();
    gtk_entry_set_visibility(GTK_ENTRY(entry), FALSE);
    gtk_entry_set_activates_default(GTK_ENTRY(entry), TRUE);
    GtkWidget *area = gtk_dialog_get_content_area(GTK_DIALOG(box));
    gtk_container_set_border_width(GTK_CONTAINER(area), 12);
    gtk_box_pack_start(GTK_BOX(area), label, FALSE, FALSE, 6);
    gtk_box_pack_start(GTK_BOX(area), entry, FALSE, FALSE, 6);
    gtk_dialog_set_default_response(GTK_DIALOG(box), GTK_RESPONSE_OK);
    gtk_widget_show_all(box);
    gtk_widget_grab_focus(entry);
    bool ok = gtk_dialog_run(GTK_DIALOG(box)) == GTK_RESPONSE_OK;
    if (ok) g_strlcpy(out, gtk_entry_get_text(GTK_ENTRY(entry)), size);
    gtk_entry_set_text(GTK_ENTRY(entry), "");
    gtk_widget_destroy(box);
    desktop_gtk_pump();
    return ok && out[0];
}
