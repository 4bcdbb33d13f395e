// The desktop module's GTK side: the calls behind its table of entry points (see
// user/desktop_module.h for the table, user/desktop_face.h for what each call does).
#pragma once

#include "user/desktop_module.h"

// Keeps `host` for the module's calls into the program. Result: false when the host is of
// another version.
bool desktop_host_set(const DesktopHost *host);

// Starts GTK, leaving the C locale alone. Result: false when no display opens.
bool desktop_gtk_start();
// Handles the desktop's pending events without waiting.
void desktop_gtk_pump();

bool desktop_gtk_dialog_show(Window *dialog, const DialogTemplate *t);
bool desktop_gtk_dialog_run_modal(Window *dialog, const DialogTemplate *t, INT_PTR *result);
void desktop_gtk_dialog_text_changed(Window *w);
void desktop_gtk_dialog_removed(Window *dialog);
int desktop_gtk_message_box(const char *text, const char *caption, UINT type);
bool desktop_gtk_password_box(const char *server, const char *user, char *out, size_t size);
