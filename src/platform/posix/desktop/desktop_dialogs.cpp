// Dialogs from templates as GTK windows: the desktop side of DialogBoxParamA and
// CreateDialogParamA (see desktop_face.h).
//
// Each dialog becomes a top-level window with its controls at fixed places. Positions and
// sizes are converted from dialog units the way Windows converts them: a horizontal unit is
// a quarter of the dialog font's average character width and a vertical unit an eighth of
// its height, the average width being that of the 52 ASCII letters.
#include <gtk/gtk.h>

#include <cstdio>
#include <cstring>

#include "diag/debug_log.h"
#include "desktop/desktop_gtk.h"
#include "desktop/desktop_layout.h"
#include "user/dialog_manager.h"
#include "user/window_styles.h"

namespace {

const int DESKTOP_DIALOG_LIMIT = 16;

struct DesktopDialog {
    int handle;  // the dialog's record; 0 for a free slot
    GtkWidget *window;
    int control_count;
    int controls[DIALOG_CONTROL_LIMIT];  // records of the controls, in template order
    GtkWidget *widgets[DIALOG_CONTROL_LIMIT];
    GtkWidget *focus_targets[DIALOG_CONTROL_LIMIT];  // what takes the focus for a control
};

DesktopDialog dialogs[DESKTOP_DIALOG_LIMIT];

DesktopDialog *find_dialog(int handle) {
    for (DesktopDialog &d : dialogs)
        if (d.handle && d.handle == handle) return &d;
    return nullptr;
}

// The slot and index of a control's record; false when no shown dialog holds it.
bool find_control(int handle, DesktopDialog **dialog, int *index) {
    for (DesktopDialog &d : dialogs)
        for (int i = 0; d.handle && i < d.control_count; i++)
            if (d.controls[i] == handle) {
                *dialog = &d;
                *index = i;
                return true;
            }
    return false;
}

// The record handle a widget stands for, kept on the widget.
int record_of(GtkWidget *widget) {
    return GPOINTER_TO_INT(g_object_get_data(G_OBJECT(widget), "pellmark-record"));
}

// Queues a message for a dialog that still exists (an event can arrive for a window whose
// dialog has just gone; it must not become a message for the thread).
void post_to_dialog(int dialog, UINT message, WPARAM wparam, LPARAM lparam) {
    Window *d = window_from_handle(dialog);
    if (d) queue_post(window_hwnd(d), message, wparam, lparam);
}

// A click queues the button's command for its dialog, as Windows sends it.
void on_clicked(GtkButton *button, gpointer dialog) {
    Window *w = window_from_handle(record_of(GTK_WIDGET(button)));
    if (w)
        post_to_dialog(GPOINTER_TO_INT(dialog), WM_COMMAND, MAKEWPARAM(w->id, BN_CLICKED),
                       (LPARAM)window_hwnd(w));
}

// Esc and Enter become key messages for the dialog manager, which turns them into the Cancel
// and default-button commands. Enter on a focused push button presses that button, as on
// Windows. Other keys (Tab, arrows, space) are GTK's own.
gboolean on_key(GtkWidget *window, GdkEventKey *event, gpointer dialog) {
    int handle = GPOINTER_TO_INT(dialog);
    if (event->keyval == GDK_KEY_Escape) {
        post_to_dialog(handle, WM_KEYDOWN, VK_ESCAPE, 0);
        return TRUE;
    }
    if (event->keyval != GDK_KEY_Return && event->keyval != GDK_KEY_KP_Enter) return FALSE;
    GtkWidget *focus = gtk_window_get_focus(GTK_WINDOW(window));
    if (focus && GTK_IS_BUTTON(focus)) {
        gtk_button_clicked(GTK_BUTTON(focus));
        return TRUE;
    }
    post_to_dialog(handle, WM_KEYDOWN, VK_RETURN, 0);
    return TRUE;
}

// The close box is the Cancel command; the dialog procedure decides whether the dialog ends.
gboolean on_delete(GtkWidget *, GdkEvent *, gpointer dialog) {
    Window *d = window_from_handle(GPOINTER_TO_INT(dialog));
    Window *cancel = window_control(d, IDCANCEL);
    post_to_dialog(GPOINTER_TO_INT(dialog), WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
                   (LPARAM)window_hwnd(cancel));
    return TRUE;
}

// The text a list box shows: its lines, one a line.
void fill_list(GtkWidget *view, const Window *w) {
    GtkTextBuffer *buffer = gtk_text_view_get_buffer(GTK_TEXT_VIEW(view));
    gtk_text_buffer_set_text(buffer, "", 0);
    GtkTextIter end;
    for (int n = 0; n < w->lines->count; n++) {
        gtk_text_buffer_get_end_iter(buffer, &end);
        if (n > 0) gtk_text_buffer_insert(buffer, &end, "\n", 1);
        char line[LIST_BOX_LINE_SIZE * 2];
        desktop_utf8(w->lines->text[n], line, sizeof line);
        gtk_text_buffer_insert(buffer, &end, line, -1);
    }
}

// Makes the widget of one control. A list box is a read-only text view in a scrolled frame,
// with the list box's default tab stops, so that tabbed lines line up as on Windows. *focus
// receives the widget that takes the keyboard focus.
GtkWidget *make_control(const Window *w, const DialogUnits *units, GtkWidget **focus) {
    char text[WINDOW_TEXT_SIZE * 2];
    GtkWidget *widget;
    if (w->kind == WK_BUTTON) {
        desktop_mnemonic(w->text, text, sizeof text);
        widget = gtk_button_new_with_mnemonic(text);
        gtk_widget_set_can_default(widget, (w->style & BS_TYPEMASK) == BS_DEFPUSHBUTTON);
        *focus = widget;
    } else if (w->kind == WK_LIST_BOX) {
        GtkWidget *view = gtk_text_view_new();
        gtk_text_view_set_editable(GTK_TEXT_VIEW(view), FALSE);
        gtk_text_view_set_cursor_visible(GTK_TEXT_VIEW(view), FALSE);
        PangoTabArray *tabs = pango_tab_array_new_with_positions(
            1, TRUE, PANGO_TAB_LEFT, dialog_units_x(units, LIST_BOX_TAB_UNITS));
        gtk_text_view_set_tabs(GTK_TEXT_VIEW(view), tabs);
        pango_tab_array_free(tabs);
        fill_list(view, w);
        widget = gtk_scrolled_window_new(nullptr, nullptr);
        gtk_scrolled_window_set_shadow_type(
            GTK_SCROLLED_WINDOW(widget), (w->style & WS_BORDER) ? GTK_SHADOW_IN : GTK_SHADOW_NONE);
        gtk_container_add(GTK_CONTAINER(widget), view);
        *focus = view;
    } else {
        desktop_mnemonic(w->text, text, sizeof text);
        widget = gtk_label_new(nullptr);
        gtk_label_set_text_with_mnemonic(GTK_LABEL(widget), text);
        uint32_t align = w->style & (SS_CENTER | SS_RIGHT);
        gtk_label_set_xalign(GTK_LABEL(widget), align == SS_CENTER  ? 0.5f
                                                : align == SS_RIGHT ? 1.0f
                                                                    : 0.0f);
        gtk_label_set_yalign(GTK_LABEL(widget), 0.0f);
        *focus = nullptr;
    }
    g_object_set_data(G_OBJECT(widget), "pellmark-record", GINT_TO_POINTER(w->handle));
    if (*focus) {
        g_object_set_data(G_OBJECT(*focus), "pellmark-record", GINT_TO_POINTER(w->handle));
        gtk_widget_set_can_focus(*focus, (w->style & WS_TABSTOP) != 0);
    }
    return widget;
}

// The template line a control was made from: the one at its place in the template when the
// ids agree, else the first with its id (a procedure may have removed controls).
const ControlTemplate *template_control(const DialogTemplate *t, const Window *w, int index) {
    if (index < t->control_count && t->controls[index].id == w->id) return &t->controls[index];
    for (int i = 0; i < t->control_count; i++)
        if (t->controls[i].id == w->id) return &t->controls[i];
    return nullptr;
}

// Places the controls on the dialog's fixed area, in template order, and sets the tab order
// to the tab stops in that order.
void place_controls(DesktopDialog *slot, const Window *dialog, const DialogTemplate *t,
                    GtkWidget *area, const DialogUnits *units) {
    GList *chain = nullptr;
    for (int i = 0; i < dialog->control_count; i++) {
        Window *w = window_from_handle(dialog->controls[i]);
        if (!w) continue;
        const ControlTemplate *place = template_control(t, w, i);
        GtkWidget *focus;
        GtkWidget *widget = make_control(w, units, &focus);
        int n = slot->control_count++;
        slot->controls[n] = w->handle;
        slot->widgets[n] = widget;
        slot->focus_targets[n] = focus;
        if (place) {
            gtk_fixed_put(GTK_FIXED(area), widget, dialog_units_x(units, place->x),
                          dialog_units_y(units, place->y));
            gtk_widget_set_size_request(widget, dialog_units_x(units, place->cx),
                                        dialog_units_y(units, place->cy));
        }
        if (w->kind == WK_BUTTON)
            g_signal_connect(widget, "clicked", G_CALLBACK(on_clicked),
                             GINT_TO_POINTER(dialog->handle));
        if (focus && (w->style & WS_TABSTOP)) chain = g_list_append(chain, widget);
        if (w->style & WS_VISIBLE) gtk_widget_show_all(widget);
        gtk_widget_set_sensitive(widget, (w->style & WS_DISABLED) == 0);
    }
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    gtk_container_set_focus_chain(GTK_CONTAINER(area), chain);
    G_GNUC_END_IGNORE_DEPRECATIONS
    g_list_free(chain);
}

// The default push button becomes the window's default widget; the control the dialog
// manager gave the focus to takes it.
void set_default_and_focus(DesktopDialog *slot) {
    int focus = window_focus();
    for (int i = 0; i < slot->control_count; i++) {
        Window *w = window_from_handle(slot->controls[i]);
        if (w && w->kind == WK_BUTTON && (w->style & BS_TYPEMASK) == BS_DEFPUSHBUTTON)
            gtk_window_set_default(GTK_WINDOW(slot->window), slot->widgets[i]);
        if (w && w->handle == focus && slot->focus_targets[i])
            gtk_widget_grab_focus(slot->focus_targets[i]);
    }
}

// Writes where each control went to the debug log, so that a run can be checked from outside.
void log_layout(const DesktopDialog *slot, const Window *dialog, const DialogUnits *units) {
    int width, height;
    gtk_window_get_size(GTK_WINDOW(slot->window), &width, &height);
    DebugPrintf("Desktop dialog \"%s\": %ix%i pixels, base units %ix%i\n", dialog->text, width,
                height, units->base_x, units->base_y);
    for (int i = 0; i < slot->control_count; i++) {
        Window *w = window_from_handle(slot->controls[i]);
        GtkWidget *widget = slot->widgets[i];
        int x = 0, y = 0;
        gtk_container_child_get(GTK_CONTAINER(gtk_widget_get_parent(widget)), widget, "x", &x, "y",
                                &y, nullptr);
        int cx, cy;
        gtk_widget_get_size_request(widget, &cx, &cy);
        DebugPrintf("Desktop control %i \"%s\" %s at %i,%i size %ix%i\n", w ? w->id : 0,
                    w ? w->text : "", G_OBJECT_TYPE_NAME(widget), x, y, cx, cy);
    }
}

// Makes the window of `dialog` in a free slot. Result: the slot, or nullptr.
DesktopDialog *build(Window *dialog, const DialogTemplate *t) {
    DesktopDialog *slot = nullptr;
    for (DesktopDialog &d : dialogs)
        if (!d.handle && !slot) slot = &d;
    if (!slot) return nullptr;
    DialogUnits units;
    GtkWidget *window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    desktop_apply_font(window, t);
    desktop_dialog_units(window, t, &units);
    *slot = DesktopDialog{};
    slot->handle = dialog->handle;
    slot->window = window;
    char title[WINDOW_TEXT_SIZE * 2];
    desktop_utf8(dialog->text, title, sizeof title);
    gtk_window_set_title(GTK_WINDOW(window), title);
    gtk_window_set_resizable(GTK_WINDOW(window), (dialog->style & WS_THICKFRAME) != 0);
    gtk_window_set_deletable(GTK_WINDOW(window), (dialog->style & WS_SYSMENU) != 0);
    GtkWidget *area = gtk_fixed_new();
    gtk_widget_set_size_request(area, dialog_units_x(&units, t->cx), dialog_units_y(&units, t->cy));
    gtk_window_move(GTK_WINDOW(window), dialog_units_x(&units, t->x), dialog_units_y(&units, t->y));
    gtk_container_add(GTK_CONTAINER(window), area);
    place_controls(slot, dialog, t, area, &units);
    g_signal_connect(window, "key-press-event", G_CALLBACK(on_key),
                     GINT_TO_POINTER(dialog->handle));
    g_signal_connect(window, "delete-event", G_CALLBACK(on_delete),
                     GINT_TO_POINTER(dialog->handle));
    gtk_widget_show(area);
    set_default_and_focus(slot);
    log_layout(slot, dialog, &units);
    return slot;
}

}  // namespace

bool desktop_gtk_dialog_show(Window *dialog, const DialogTemplate *t) {
    DesktopDialog *slot = find_dialog(dialog->handle);
    if (!slot) slot = build(dialog, t);
    if (!slot) return false;
    if (dialog->modal || (dialog->style & WS_VISIBLE)) gtk_widget_show(slot->window);
    desktop_gtk_pump();
    return true;
}

bool desktop_gtk_dialog_run_modal(Window *dialog, const DialogTemplate *t, INT_PTR *result) {
    int handle = dialog->handle;
    if (!desktop_gtk_dialog_show(dialog, t)) return false;
    *result = IDCANCEL;  // a procedure that destroys its own dialog
    for (;;) {
        Window *d = window_from_handle(handle);
        MSG msg;
        while (d && !d->ended && queue_take_for(handle, &msg)) {
            dialog_take_message(d, &msg);
            d = window_from_handle(handle);
        }
        if (!d) return true;
        if (d->ended) {
            *result = d->result;
            return true;
        }
        gtk_main_iteration_do(TRUE);
    }
}

void desktop_gtk_dialog_text_changed(Window *w) {
    if (!w) return;
    char text[WINDOW_TEXT_SIZE * 2];
    DesktopDialog *slot = find_dialog(w->handle);
    if (slot) {
        desktop_utf8(w->text, text, sizeof text);
        gtk_window_set_title(GTK_WINDOW(slot->window), text);
        return;
    }
    int i;
    if (!find_control(w->handle, &slot, &i)) return;
    GtkWidget *widget = slot->widgets[i];
    desktop_mnemonic(w->text, text, sizeof text);
    if (GTK_IS_BUTTON(widget))
        gtk_button_set_label(GTK_BUTTON(widget), text);
    else if (GTK_IS_LABEL(widget))
        gtk_label_set_text_with_mnemonic(GTK_LABEL(widget), text);
}

void desktop_gtk_dialog_removed(Window *dialog) {
    DesktopDialog *slot = find_dialog(dialog->handle);
    if (!slot) return;
    gtk_widget_destroy(slot->window);
    *slot = DesktopDialog{};
    desktop_gtk_pump();  // the window leaves the screen now, not at the next dialog
}
