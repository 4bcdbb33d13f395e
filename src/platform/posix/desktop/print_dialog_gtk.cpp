// The print dialog on the desktop: see print_dialog_gtk.h.
//
// GTK's dialog lists the queues of the CUPS scheduler libcups finds (and its own "Print to
// File"). The spooler's other printers (the built-in PDF and PostScript printers, the
// profile's [devices] entries and the queues of the servers the profile adds) cannot appear
// in that list, so a tab of the dialog offers them; choosing one there prints on it whatever
// the General tab shows.
#include "desktop/print_dialog_gtk.h"

#include <gtk/gtk.h>
#include <gtk/gtkunixprint.h>
#include <strings.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "diag/debug_log.h"
#include "kernel/profile.h"
#include "spool/printer_registry.h"
#include "win32_types.h"

namespace {

struct PaperSize {
    int code;           // DMPAPER_ code
    const char *pwg;    // the sheet's PWG 5101.1 name, which GTK knows
    int width, length;  // tenths of a millimetre, portrait
};

const PaperSize PAPER_SIZES[] = {
    {1, "na_letter_8.5x11in", 2159, 2794},       {3, "na_ledger_11x17in", 2794, 4318},
    {5, "na_legal_8.5x14in", 2159, 3556},        {6, "na_invoice_5.5x8.5in", 1397, 2159},
    {7, "na_executive_7.25x10.5in", 1842, 2667}, {8, "iso_a3_297x420mm", 2970, 4200},
    {9, "iso_a4_210x297mm", 2100, 2970},         {11, "iso_a5_148x210mm", 1480, 2100},
    {12, "jis_b4_257x364mm", 2570, 3640},        {13, "jis_b5_182x257mm", 1820, 2570},
    {14, "na_foolscap_8.5x13in", 2159, 3302},    {20, "na_number-10_4.125x9.5in", 1048, 2413},
    {27, "iso_dl_110x220mm", 1100, 2200},        {28, "iso_c5_162x229mm", 1620, 2290},
};

const int PAPER_TOLERANCE = 15;  // tenths of a millimetre: sheets named in inches or mm

// The GTK sheet for a device mode's paper; null for a code without a known size (GTK then
// starts from its default sheet).
GtkPaperSize *paper_for(const PrintChoices *c) {
    for (const PaperSize &p : PAPER_SIZES)
        if (p.code == c->paper) return gtk_paper_size_new(p.pwg);
    if (c->paper == DMPAPER_USER && c->paper_width > 0 && c->paper_length > 0)
        return gtk_paper_size_new_custom("custom", "Custom", c->paper_width / 10.0,
                                         c->paper_length / 10.0, GTK_UNIT_MM);
    return nullptr;
}

// Reads the chosen sheet back: a known code when the size matches one, else a size of its own.
void take_paper(GtkPaperSize *paper, PrintChoices *c) {
    int width = (int)lround(gtk_paper_size_get_width(paper, GTK_UNIT_MM) * 10);
    int length = (int)lround(gtk_paper_size_get_height(paper, GTK_UNIT_MM) * 10);
    int code = DMPAPER_USER;
    for (const PaperSize &p : PAPER_SIZES)
        if (abs(p.width - width) <= PAPER_TOLERANCE && abs(p.length - length) <= PAPER_TOLERANCE)
            code = p.code;
    bool same = code == c->paper &&
                (code != DMPAPER_USER || (width == c->paper_width && length == c->paper_length));
    if (same) return;
    c->paper = code;
    c->paper_width = width;
    c->paper_length = length;
    c->paper_changed = true;
}

// Adds a printer name to the tab's list (the profile's [devices] keys).
void add_profile_printer(const char *key, const char *, void *combo) {
    gtk_combo_box_text_append_text(GTK_COMBO_BOX_TEXT(combo), key);
}

// Adds a printer the General tab cannot show to the tab's list.
void add_unlisted_printer(const char *name, PrinterKind kind, void *combo) {
    if (kind != PRINTER_QUEUE) gtk_combo_box_text_append_text(GTK_COMBO_BOX_TEXT(combo), name);
}

// Makes the entry named `name` (ASCII case ignored) the combo box's choice, when it has one
// past the first.
void choose_entry(GtkComboBox *combo, const char *name) {
    GtkTreeModel *model = gtk_combo_box_get_model(combo);
    GtkTreeIter it;
    bool ok = gtk_tree_model_get_iter_first(model, &it);
    for (ok = ok && gtk_tree_model_iter_next(model, &it); ok;
         ok = gtk_tree_model_iter_next(model, &it)) {
        char *entry = nullptr;
        gtk_tree_model_get(model, &it, 0, &entry, -1);
        bool match = entry && strcasecmp(entry, name) == 0;
        g_free(entry);
        if (match) {
            gtk_combo_box_set_active_iter(combo, &it);
            return;
        }
    }
}

// The tab with the printers the General tab cannot show (those `printers` lists that are
// not queues of the scheduler GTK asks; without it the built-in printers and the profile's
// entries). Its first entry leaves the choice to the General tab; the current printer is
// chosen when it is one of these.
GtkWidget *make_printer_tab(const char *current, PrinterList printers, GtkWidget **combo) {
    *combo = gtk_combo_box_text_new();
    gtk_combo_box_text_append_text(GTK_COMBO_BOX_TEXT(*combo), "The printer on the General tab");
    if (printers) {
        printers(add_unlisted_printer, *combo);
    } else {
        gtk_combo_box_text_append_text(GTK_COMBO_BOX_TEXT(*combo), "PDF");
        gtk_combo_box_text_append_text(GTK_COMBO_BOX_TEXT(*combo), "PostScript");
        profile_file_keys("devices", add_profile_printer, *combo);
    }
    gtk_combo_box_set_active(GTK_COMBO_BOX(*combo), 0);
    choose_entry(GTK_COMBO_BOX(*combo), current);
    GtkWidget *label = gtk_label_new_with_mnemonic("Print o_n:");
    gtk_label_set_mnemonic_widget(GTK_LABEL(label), *combo);
    GtkWidget *grid = gtk_grid_new();
    gtk_grid_set_column_spacing(GTK_GRID(grid), 12);
    gtk_container_set_border_width(GTK_CONTAINER(grid), 12);
    gtk_grid_attach(GTK_GRID(grid), label, 0, 0, 1, 1);
    gtk_grid_attach(GTK_GRID(grid), *combo, 1, 0, 1, 1);
    gtk_widget_show_all(grid);
    return grid;
}

// The printer the user chose: the tab's entry, else the General tab's printer. GTK's
// "Print to File" becomes the built-in printer of its format, which writes the document
// beside the report. Writes nothing when the choice is no printer the spooler knows.
void take_printer(GtkPrintUnixDialog *dialog, GtkWidget *combo, GtkPrintSettings *settings,
                  PrintChoices *c, PrinterCheck exists) {
    char chosen[FORM_PRINTER_SIZE] = "";
    if (gtk_combo_box_get_active(GTK_COMBO_BOX(combo)) > 0) {
        char *name = gtk_combo_box_text_get_active_text(GTK_COMBO_BOX_TEXT(combo));
        snprintf(chosen, sizeof chosen, "%s", name ? name : "");
        g_free(name);
    } else if (GtkPrinter *printer = gtk_print_unix_dialog_get_selected_printer(dialog)) {
        if (gtk_printer_is_virtual(printer)) {
            const char *format =
                gtk_print_settings_get(settings, GTK_PRINT_SETTINGS_OUTPUT_FILE_FORMAT);
            bool ps = format && strcmp(format, "ps") == 0;
            snprintf(chosen, sizeof chosen, "%s", ps ? "PostScript" : "PDF");
            DebugPrintf("Print dialog: \"%s\" prints on the %s printer, beside the report\n",
                        gtk_printer_get_name(printer), chosen);
        } else {
            snprintf(chosen, sizeof chosen, "%s", gtk_printer_get_name(printer));
        }
    }
    if (!chosen[0] || !exists(chosen)) {
        if (chosen[0])
            DebugPrintf("Print dialog: no printer \"%s\"; keeping %s\n", chosen, c->printer);
        return;
    }
    if (strcasecmp(chosen, c->printer) == 0) return;
    snprintf(c->printer, sizeof c->printer, "%s", chosen);
    c->printer_changed = true;
}

// Reads copies, collation, orientation and paper back, marking what changed.
void take_settings(GtkPrintSettings *settings, GtkPageSetup *setup, PrintChoices *c) {
    int copies = gtk_print_settings_get_n_copies(settings);
    if (copies > 0 && copies != c->copies) {
        c->copies = copies;
        c->copies_changed = true;
    }
    bool collate = gtk_print_settings_get_collate(settings);
    if (collate != c->collate) {
        c->collate = collate;
        c->collate_changed = true;
    }
    if (!setup) return;
    GtkPageOrientation o = gtk_page_setup_get_orientation(setup);
    int orientation =
        (o == GTK_PAGE_ORIENTATION_LANDSCAPE || o == GTK_PAGE_ORIENTATION_REVERSE_LANDSCAPE)
            ? DMORIENT_LANDSCAPE
            : DMORIENT_PORTRAIT;
    if (orientation != c->orientation) {
        c->orientation = orientation;
        c->orientation_changed = true;
    }
    take_paper(gtk_page_setup_get_paper_size(setup), c);
}

// The dialog's starting state: the printer, copies, collation, orientation and paper.
void preset(GtkPrintUnixDialog *dialog, const PrintChoices *c) {
    GtkPrintSettings *settings = gtk_print_settings_new();
    gtk_print_settings_set_printer(settings, c->printer);
    gtk_print_settings_set_n_copies(settings, c->copies);
    gtk_print_settings_set_collate(settings, c->collate);
    gtk_print_unix_dialog_set_settings(dialog, settings);
    g_object_unref(settings);
    GtkPageSetup *setup = gtk_page_setup_new();
    gtk_page_setup_set_orientation(setup, c->orientation == DMORIENT_LANDSCAPE
                                              ? GTK_PAGE_ORIENTATION_LANDSCAPE
                                              : GTK_PAGE_ORIENTATION_PORTRAIT);
    if (GtkPaperSize *paper = paper_for(c)) {
        gtk_page_setup_set_paper_size(setup, paper);
        gtk_paper_size_free(paper);
    }
    gtk_print_unix_dialog_set_page_setup(dialog, setup);
    g_object_unref(setup);
}

// GTK's Print button follows the General tab's list alone: with no CUPS scheduler the list
// holds no printer of the spooler's, so the button would stay off although a printer of
// Pellmark's own is chosen on its tab. A printer chosen there turns it on.
void own_printer_chosen(GtkComboBox *combo, gpointer dialog) {
    if (gtk_combo_box_get_active(combo) > 0)
        gtk_dialog_set_response_sensitive(GTK_DIALOG(dialog), GTK_RESPONSE_OK, TRUE);
}

// Once the dialog shows, its Print button is on when the tab starts on a printer of its own
// (the current printer is one): GTK has set the button from its list by then.
void dialog_mapped(GtkWidget *, gpointer combo) {
    own_printer_chosen(GTK_COMBO_BOX(combo), gtk_widget_get_toplevel(GTK_WIDGET(combo)));
}

}  // namespace

bool print_dialog_gtk_run(PrintChoices *choices, PrinterCheck exists, PrinterSwitch switched) {
    GtkWidget *widget = gtk_print_unix_dialog_new("Print", nullptr);
    GtkPrintUnixDialog *dialog = GTK_PRINT_UNIX_DIALOG(widget);
    // The program makes its copies through the device mode; pages are never chosen.
    gtk_print_unix_dialog_set_manual_capabilities(
        dialog, (GtkPrintCapabilities)(GTK_PRINT_CAPABILITY_COPIES | GTK_PRINT_CAPABILITY_COLLATE));
    gtk_print_unix_dialog_set_embed_page_setup(dialog, TRUE);
    gtk_print_unix_dialog_set_support_selection(dialog, FALSE);
    preset(dialog, choices);
    GtkWidget *combo;
    gtk_print_unix_dialog_add_custom_tab(
        dialog, make_printer_tab(choices->printer, choices->printers, &combo),
        gtk_label_new("Pellmark printers"));
    g_signal_connect(combo, "changed", G_CALLBACK(own_printer_chosen), widget);
    g_signal_connect_after(widget, "map", G_CALLBACK(dialog_mapped), combo);
    gtk_window_set_modal(GTK_WINDOW(widget), TRUE);
    bool accepted = gtk_dialog_run(GTK_DIALOG(widget)) == GTK_RESPONSE_OK;
    if (accepted) {
        GtkPrintSettings *settings = gtk_print_unix_dialog_get_settings(dialog);
        take_printer(dialog, combo, settings, choices, exists);
        if (choices->printer_changed) {
            switched(choices);
            if (choices->note[0]) DebugPrintf("Print dialog: %s", choices->note);
        }
        take_settings(settings, gtk_print_unix_dialog_get_page_setup(dialog), choices);
        g_object_unref(settings);
    }
    gtk_widget_destroy(widget);
    while (gtk_events_pending()) gtk_main_iteration_do(FALSE);
    return accepted;
}
