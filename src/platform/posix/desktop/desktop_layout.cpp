// Measures and texts of the desktop dialogs: see desktop_layout.h.
#include "desktop/desktop_layout.h"

#include <cstdio>
#include <cstring>

#include "gdi/cp1252.h"

namespace {

const char FALLBACK_FONT[] = "MS Sans Serif";
const int FALLBACK_POINTS = 8;

// The template's font as a Pango description ("Face 8").
PangoFontDescription *font_of(const DialogTemplate *t) {
    char font_text[TEMPLATE_NAME_SIZE + 16];
    bool own = t && t->font_name[0] && t->font_size > 0;
    snprintf(font_text, sizeof font_text, "%s %i", own ? t->font_name : FALLBACK_FONT,
             own ? t->font_size : FALLBACK_POINTS);
    return pango_font_description_from_string(font_text);
}

// Appends one Unicode character as UTF-8 when it fits whole. Result: false when it does not.
bool put_utf8(uint32_t c, char *out, size_t size, size_t *used) {
    char bytes[4];
    int n = 0;
    if (c < 0x80) {
        bytes[n++] = (char)c;
    } else if (c < 0x800) {
        bytes[n++] = (char)(0xC0 | (c >> 6));
        bytes[n++] = (char)(0x80 | (c & 0x3F));
    } else {
        bytes[n++] = (char)(0xE0 | (c >> 12));
        bytes[n++] = (char)(0x80 | ((c >> 6) & 0x3F));
        bytes[n++] = (char)(0x80 | (c & 0x3F));
    }
    if (*used + (size_t)n + 1 > size) return false;
    memcpy(out + *used, bytes, (size_t)n);
    *used += (size_t)n;
    return true;
}

// Converts `ansi`; with `mnemonics`, "&x" becomes "_x", "&&" a plain "&" and "_" is doubled.
void convert(const char *ansi, char *out, size_t size, bool mnemonics) {
    if (size == 0) return;
    size_t used = 0;
    for (const unsigned char *p = (const unsigned char *)ansi; *p; p++) {
        uint32_t c = cp1252_unicode[*p];
        if (c == 0) c = 0xFFFD;  // a byte the code page leaves undefined
        bool ok = true;
        if (mnemonics && c == '&') {
            bool doubled = p[1] == '&';
            if (doubled) p++;
            ok = put_utf8(doubled ? '&' : '_', out, size, &used);
        } else if (mnemonics && c == '_') {
            ok = put_utf8('_', out, size, &used) && put_utf8('_', out, size, &used);
        } else {
            ok = put_utf8(c, out, size, &used);
        }
        if (!ok) break;
    }
    out[used] = 0;
}

// The fonts of the templates shown so far; each has a style class of its own, so dialogs
// with different fonts can be on the screen together. Beyond the limit the last class is
// reused (the script has two fonts).
const int FONT_CLASS_LIMIT = 8;

struct FontClass {
    char family[TEMPLATE_NAME_SIZE];
    int points;
};

FontClass font_classes[FONT_CLASS_LIMIT];
int font_class_count = 0;

// The number of the style class for a font, made (with its style sheet, for the whole
// screen) on first use. Buttons may be as small as the template makes them.
int font_class(const char *family, int points, GtkWidget *window) {
    for (int i = 0; i < font_class_count; i++)
        if (strcmp(font_classes[i].family, family) == 0 && font_classes[i].points == points)
            return i;
    if (font_class_count == FONT_CLASS_LIMIT) return FONT_CLASS_LIMIT - 1;
    int n = font_class_count++;
    snprintf(font_classes[n].family, sizeof font_classes[n].family, "%s", family);
    font_classes[n].points = points;
    char css[256];
    snprintf(css, sizeof css,
             ".pellmark-font-%i { font-family: \"%s\"; font-size: %ipt; }\n"
             ".pellmark-dialog button { padding: 0 4px; min-height: 0; min-width: 0; }\n",
             n, family, points);
    GtkCssProvider *provider = gtk_css_provider_new();
    gtk_css_provider_load_from_data(provider, css, -1, nullptr);
    gtk_style_context_add_provider_for_screen(gtk_widget_get_screen(window),
                                              GTK_STYLE_PROVIDER(provider),
                                              GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    g_object_unref(provider);
    return n;
}

}  // namespace

void desktop_apply_font(GtkWidget *window, const DialogTemplate *t) {
    PangoFontDescription *font = font_of(t);
    char family[TEMPLATE_NAME_SIZE];
    snprintf(family, sizeof family, "%s", pango_font_description_get_family(font));
    int points = pango_font_description_get_size(font) / PANGO_SCALE;
    pango_font_description_free(font);
    GtkStyleContext *style = gtk_widget_get_style_context(window);
    char name[32];
    snprintf(name, sizeof name, "pellmark-font-%i", font_class(family, points, window));
    gtk_style_context_add_class(style, "pellmark-dialog");
    gtk_style_context_add_class(style, name);
}

void desktop_dialog_units(GtkWidget *window, const DialogTemplate *t, DialogUnits *out) {
    static const char LETTERS[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    PangoFontDescription *font = font_of(t);
    PangoLayout *layout = gtk_widget_create_pango_layout(window, LETTERS);
    pango_layout_set_font_description(layout, font);
    int width, height;
    pango_layout_get_pixel_size(layout, &width, &height);
    PangoFontMetrics *metrics =
        pango_context_get_metrics(pango_layout_get_context(layout), font, nullptr);
    int ascent = pango_font_metrics_get_ascent(metrics);
    int descent = pango_font_metrics_get_descent(metrics);
    pango_font_metrics_unref(metrics);
    g_object_unref(layout);
    pango_font_description_free(font);
    out->base_x = (width / 26 + 1) / 2;
    out->base_y = PANGO_PIXELS(ascent + descent);
    if (out->base_x < 1) out->base_x = 1;
    if (out->base_y < 1) out->base_y = height > 0 ? height : 1;
}

int dialog_units_x(const DialogUnits *units, int x) {
    return (int)(((long long)x * units->base_x * 2 + (x < 0 ? -4 : 4)) / 8);
}

int dialog_units_y(const DialogUnits *units, int y) {
    return (int)(((long long)y * units->base_y * 2 + (y < 0 ? -8 : 8)) / 16);
}

void desktop_utf8(const char *ansi, char *out, size_t size) { convert(ansi, out, size, false); }

void desktop_mnemonic(const char *ansi, char *out, size_t size) { convert(ansi, out, size, true); }
