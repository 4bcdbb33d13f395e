// Window records of the terminal dialog manager: see window_table.h.
#include "user/window_table.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "core/handles.h"
#include "user/desktop_face.h"
#include "user/dialog_manager.h"

namespace {

int focus_handle = 0;

}  // namespace

// Each allocation is undone if a later step fails, so a null result leaves no record, list, or
// handle behind. Only list boxes get a ListBoxLines; for other kinds `lines` stays null, which
// `delete` in window_remove accepts. A null `text` is stored as an empty string.
Window *window_create(WindowKind kind, int parent, int id, uint32_t style, const char *text) {
    Window *w = new (std::nothrow) Window();
    if (!w) return nullptr;
    if (kind == WK_LIST_BOX) {
        w->lines = new (std::nothrow) ListBoxLines();
        if (!w->lines) {
            delete w;
            return nullptr;
        }
    }
    // A handle of 0 means the handle table refused; the record is freed before it can be looked
    // up.
    w->handle = handle_alloc(HK_WINDOW, w);
    if (w->handle == 0) {
        delete w->lines;
        delete w;
        return nullptr;
    }
    w->kind = kind;
    w->parent = parent;
    w->id = id;
    w->style = style;
    window_set_text(w, text);
    return w;
}

Window *window_from_handle(int handle) {
    return static_cast<Window *>(handle_get(handle, HK_WINDOW));
}

Window *window_find(HWND window) { return window_from_handle(handle_of(window)); }

HWND window_hwnd(const Window *w) { return w ? handle_to<HWND>(w->handle) : nullptr; }

// Searches the dialog's control handles in order and returns the first whose id matches. Handles
// that no longer resolve are skipped. Any window that is not a dialog gives null.
Window *window_control(const Window *dialog, int id) {
    if (!dialog || dialog->kind != WK_DIALOG) return nullptr;
    for (int i = 0; i < dialog->control_count; i++) {
        Window *c = window_from_handle(dialog->controls[i]);
        if (c && c->id == id) return c;
    }
    return nullptr;
}

Window *window_dialog_of(Window *w) {
    if (!w) return nullptr;
    return w->kind == WK_DIALOG ? w : window_from_handle(w->parent);
}

// snprintf cuts a long text to the size of the `text` field and always terminates it.
void window_set_text(Window *w, const char *text) {
    snprintf(w->text, sizeof w->text, "%s", text ? text : "");
}

// The order matters. The desktop and the dialog manager are told while the controls still exist,
// and then each control is removed the same way. Queued messages are dropped so that none reaches
// a freed record. Focus is cleared, and the handle is released before the delete so lookups stop
// finding this window.
void window_remove(Window *w) {
    if (!w) return;
    if (w->kind == WK_DIALOG) {
        desktop_dialog_removed(w);
        dialog_removed(w);
        for (int i = 0; i < w->control_count; i++)
            window_remove(window_from_handle(w->controls[i]));
        w->control_count = 0;
    }
    queue_forget(w->handle);
    if (focus_handle == w->handle) focus_handle = 0;
    handle_release(w->handle, HK_WINDOW);
    delete w->lines;
    delete w;
}

// Focus is left on a removed window when it was released by another path; such a stale handle
// reads as 0 and is forgotten.
int window_focus() {
    if (focus_handle && !window_from_handle(focus_handle)) focus_handle = 0;
    return focus_handle;
}

// The handle is stored as given, without a check; window_focus drops it later if it no longer
// names a window.
void window_set_focus(int handle) { focus_handle = handle; }
