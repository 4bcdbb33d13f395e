// Notices while a call waits: see dialog_notice.h.
//
// A notice in the progress box borrows the box's status control: its own text is kept aside
// and put back at the end. The program cannot read the control meanwhile, as it is inside
// the call that waits.
#include "user/dialog_notice.h"

#include <cstdio>
#include <cstring>

#include "diag/debug_log.h"
#include "user/desktop_face.h"
#include "user/dialog_manager.h"
#include "user/terminal_ui.h"
#include "user/window_styles.h"
#include "user/window_table.h"

namespace {

int borrowed = 0;  // the status control showing the notice, 0 when none
char own_text[WINDOW_TEXT_SIZE];
int notice_window = 0;  // the notice's own window on the desktop, 0 when none

// The notice's own window: one centred line in a box of the progress box's width.
DialogTemplate notice_template() {
    DialogTemplate d = {};
    d.style = WS_POPUP | WS_CAPTION | WS_VISIBLE | DS_MODALFRAME;
    d.cx = 160;
    d.cy = 24;
    snprintf(d.caption, sizeof d.caption, "Pellmark");
    d.font_size = 8;
    snprintf(d.font_name, sizeof d.font_name, "System");
    d.control_count = 1;
    ControlTemplate &c = d.controls[0];
    c.id = 100;
    snprintf(c.class_name, sizeof c.class_name, "Static");
    c.style = SS_CENTER | WS_CHILD | WS_VISIBLE;
    c.x = 4;
    c.y = 8;
    c.cx = 152;
    c.cy = 8;
    return d;
}

// Shows `text` in `status`, keeping its own text the first time.
void borrow(Window *dialog, Window *status, const char *text) {
    if (borrowed != status->handle) {
        memcpy(own_text, status->text, sizeof own_text);
        borrowed = status->handle;
    }
    window_set_text(status, text);
    dialog_text_changed(status);
    DebugPrintf("The dialog \"%s\" shows \"%s\"\n", dialog->text, status->text);
}

}  // namespace

void dialog_notice(const char *text) {
    Window *dialog = dialog_on_terminal();
    Window *status = dialog ? dialog_status_control(dialog) : nullptr;
    if (status) {
        borrow(dialog, status, text);
    } else if (desktop_face_active()) {
        Window *own = notice_window ? window_from_handle(notice_window) : nullptr;
        if (!own) {
            DialogTemplate d = notice_template();
            snprintf(d.controls[0].text, sizeof d.controls[0].text, "%s", text);
            own = dialog_show_plain(&d);
            notice_window = own ? own->handle : 0;
        }
        if (own) borrow(own, dialog_status_control(own), text);
    } else {
        terminal_status_show("Pellmark", text);
    }
    desktop_pump();
}

void dialog_notice_pump() { desktop_pump(); }

void dialog_notice_end() {
    Window *own = notice_window ? window_from_handle(notice_window) : nullptr;
    Window *status = borrowed ? window_from_handle(borrowed) : nullptr;
    notice_window = 0;
    borrowed = 0;
    if (own) {
        window_remove(own);
    } else if (status) {
        window_set_text(status, own_text);
        dialog_text_changed(status);
    } else {
        terminal_status_clear();
    }
    desktop_pump();
}
