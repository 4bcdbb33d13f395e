// Measures and texts of the desktop dialogs: dialog units to pixels from the dialog font, and
// ANSI texts as GTK wants them.
#pragma once

#include <gtk/gtk.h>

#include <cstddef>

#include "user/dialog_templates.h"

// A list box's default tab stops are every 32 horizontal dialog units (8 average characters).
const int LIST_BOX_TAB_UNITS = 32;

struct DialogUnits {
    int base_x;  // the font's average character width in pixels
    int base_y;  // the font's character height in pixels
};

// Gives `window` and everything in it the template's font ("MS Sans Serif" 8 point, say;
// fontconfig picks the nearest face) through a style class, and lets its buttons be as small
// as the template makes them.
void desktop_apply_font(GtkWidget *window, const DialogTemplate *t);
// The base units of the template's font as `window` draws it: the width of the 52 ASCII
// letters divided by 52 and rounded as Windows rounds it, and the font's height.
void desktop_dialog_units(GtkWidget *window, const DialogTemplate *t, DialogUnits *out);
// Horizontal and vertical dialog units in pixels: units × base / 4 and units × base / 8,
// rounded to the nearest pixel.
int dialog_units_x(const DialogUnits *units, int x);
int dialog_units_y(const DialogUnits *units, int y);

// Windows-1252 text as UTF-8, cut to `size` - 1 bytes at a character boundary.
void desktop_utf8(const char *ansi, char *out, size_t size);
// A dialog text with its "&" mnemonic marks as GTK's "_" ("&&" is a plain "&", "_" doubles),
// in UTF-8, cut like desktop_utf8.
void desktop_mnemonic(const char *ansi, char *out, size_t size);
