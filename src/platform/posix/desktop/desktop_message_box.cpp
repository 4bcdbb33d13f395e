// MessageBoxA on the desktop: a modal GTK message dialog (see desktop_face.h).
#include <gtk/gtk.h>

#include "desktop/desktop_gtk.h"
#include "desktop/desktop_layout.h"

#ifndef MB_ABORTRETRYIGNORE
#define MB_ABORTRETRYIGNORE 0x00000002L
#define MB_YESNOCANCEL 0x00000003L
#define MB_YESNO 0x00000004L
#define MB_CANCELTRYCONTINUE 0x00000006L
#endif
#ifndef MB_ICONQUESTION
#define MB_ICONQUESTION 0x00000020L
#define MB_ICONEXCLAMATION 0x00000030L
#define MB_ICONASTERISK 0x00000040L
#define MB_ICONMASK 0x000000F0L
#define MB_DEFMASK 0x00000F00L
#endif
#ifndef IDTRYAGAIN
#define IDTRYAGAIN 10
#define IDCONTINUE 11
#endif

namespace {

struct BoxButton {
    int id;
    const char *label;
};

const int BOX_BUTTON_LIMIT = 3;

struct BoxButtons {
    int count;
    BoxButton buttons[BOX_BUTTON_LIMIT];
    int escape;  // the answer to Esc and the close box; 0 when the box has no way out
};

// The buttons of each MB_ type, left to right, as Windows shows them.
BoxButtons buttons_of(UINT type) {
    switch (type & MB_TYPEMASK) {
        case MB_OKCANCEL:
            return {2, {{IDOK, "OK"}, {IDCANCEL, "Cancel"}}, IDCANCEL};
        case MB_ABORTRETRYIGNORE:
            return {3, {{IDABORT, "_Abort"}, {IDRETRY, "_Retry"}, {IDIGNORE, "_Ignore"}}, 0};
        case MB_YESNOCANCEL:
            return {3, {{IDYES, "_Yes"}, {IDNO, "_No"}, {IDCANCEL, "Cancel"}}, IDCANCEL};
        case MB_YESNO:
            return {2, {{IDYES, "_Yes"}, {IDNO, "_No"}}, 0};
        case MB_RETRYCANCEL:
            return {2, {{IDRETRY, "_Retry"}, {IDCANCEL, "Cancel"}}, IDCANCEL};
        case MB_CANCELTRYCONTINUE:
            return {3,
                    {{IDCANCEL, "Cancel"}, {IDTRYAGAIN, "_Try Again"}, {IDCONTINUE, "C_ontinue"}},
                    IDCANCEL};
        default:
            return {1, {{IDOK, "OK"}}, IDOK};
    }
}

// The message type and the icon the theme draws for it; no icon for a box that asks none.
GtkMessageType icon_of(UINT type, const char **icon) {
    switch (type & MB_ICONMASK) {
        case MB_ICONHAND:
            *icon = "dialog-error";
            return GTK_MESSAGE_ERROR;
        case MB_ICONQUESTION:
            *icon = "dialog-question";
            return GTK_MESSAGE_QUESTION;
        case MB_ICONEXCLAMATION:
            *icon = "dialog-warning";
            return GTK_MESSAGE_WARNING;
        case MB_ICONASTERISK:
            *icon = "dialog-information";
            return GTK_MESSAGE_INFO;
        default:
            *icon = nullptr;
            return GTK_MESSAGE_OTHER;
    }
}

}  // namespace

// The default button is the first unless MB_DEFBUTTON2 or 3 names one the box has. Esc and
// the close box answer Cancel (OK in a box with only OK); a Yes/No or Abort/Retry/Ignore box
// has neither and waits for a button, as on Windows.
int desktop_gtk_message_box(const char *text, const char *caption, UINT type) {
    BoxButtons b = buttons_of(type);
    char title[1024], message[4096];
    desktop_utf8(caption ? caption : "Error", title, sizeof title);
    desktop_utf8(text ? text : "", message, sizeof message);
    g_strchomp(message);  // system texts end in a line break the box does not need
    const char *icon;
    GtkMessageType kind = icon_of(type, &icon);
    GtkWidget *box =
        gtk_message_dialog_new(nullptr, GTK_DIALOG_MODAL, kind, GTK_BUTTONS_NONE, "%s", message);
    if (icon) {
        // GTK 3 no longer draws the type's icon by itself; Windows always shows it.
        G_GNUC_BEGIN_IGNORE_DEPRECATIONS
        GtkWidget *image = gtk_image_new_from_icon_name(icon, GTK_ICON_SIZE_DIALOG);
        gtk_message_dialog_set_image(GTK_MESSAGE_DIALOG(box), image);
        gtk_widget_show(image);
        G_GNUC_END_IGNORE_DEPRECATIONS
    }
    gtk_window_set_title(GTK_WINDOW(box), title);
    gtk_window_set_deletable(GTK_WINDOW(box), b.escape != 0);
    for (int i = 0; i < b.count; i++)
        gtk_dialog_add_button(GTK_DIALOG(box), b.buttons[i].label, b.buttons[i].id);
    int first = (int)((type & MB_DEFMASK) >> 8);
    int chosen = b.buttons[first < b.count ? first : 0].id;
    gtk_dialog_set_default_response(GTK_DIALOG(box), chosen);
    GtkWidget *button = gtk_dialog_get_widget_for_response(GTK_DIALOG(box), chosen);
    if (button) gtk_widget_grab_focus(button);
    int answer = 0;
    while (answer <= 0) {
        int response = gtk_dialog_run(GTK_DIALOG(box));
        answer = response > 0 ? response : b.escape;
    }
    gtk_widget_destroy(box);
    desktop_gtk_pump();
    return answer;
}
