// Choosing a face for a logical font through fontconfig: see font_object.h.
#include <fontconfig/fontconfig.h>

#include <cstdio>
#include <cstring>
#include <strings.h>

#include "gdi/code_pages.h"
#include "gdi/font_object.h"

namespace {

// Windows core faces and the faces that share their metrics.
struct Alias {
    const char *windows;
    const char *here;
};
const Alias aliases[] = {
    {"Courier New", "Liberation Mono"},
    {DEVICE_FONT_FACE, "Liberation Mono"},
    {"Arial", "Liberation Sans"},
    {"Times New Roman", "Liberation Serif"},
};

// Faces of fixed pitch that a Windows report may name; a stand-in must be fixed too.
const char *const fixed_faces[] = {
    "Lucida Console", "Consolas",      "Fixedsys",       "Terminal",       "Lucida Sans Typewriter",
    "Andale Mono",    "Letter Gothic", "Prestige Elite", "OCR A Extended", "OCR-B"};

bool wants_fixed_pitch(const LOGFONTA *lf, const char *face) {
    if ((lf->lfPitchAndFamily & 0x03) == FIXED_PITCH) return true;
    if ((lf->lfPitchAndFamily & 0xF0) == FF_MODERN) return true;
    for (const char *f : fixed_faces)
        if (strcasecmp(f, face) == 0) return true;
    return strcasestr(face, "mono") || strcasestr(face, "courier") ||
           strcasestr(face, "typewriter") || strcasestr(face, "console");
}

const char *generic_family(const LOGFONTA *lf, bool fixed) {
    if (fixed) return "monospace";
    switch (lf->lfPitchAndFamily & 0xF0) {
        case FF_ROMAN:
            return "serif";
        case FF_SCRIPT:
            return "cursive";
        case FF_DECORATIVE:
            return "fantasy";
        default:
            return "sans-serif";
    }
}

// The pattern for the named family alone, or (family null) for the generic family of the
// pitch and family asked for; substituted as fontconfig's configuration says.
FcPattern *pattern_for(const LOGFONTA *lf, const char *family, bool fixed) {
    FcPattern *p = FcPatternCreate();
    if (!p) return nullptr;
    const char *name = family && *family ? family : generic_family(lf, fixed);
    FcPatternAddString(p, FC_FAMILY, (const FcChar8 *)name);
    int weight = lf->lfWeight > 0 ? (int)lf->lfWeight : FW_NORMAL;
    FcPatternAddInteger(p, FC_WEIGHT, FcWeightFromOpenType(weight > 1000 ? 1000 : weight));
    FcPatternAddInteger(p, FC_SLANT, lf->lfItalic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    if (fixed) FcPatternAddInteger(p, FC_SPACING, FC_MONO);
    FcPatternAddBool(p, FC_SCALABLE, FcTrue);
    FcConfigSubstitute(nullptr, p, FcMatchPattern);
    FcDefaultSubstitute(p);
    return p;
}

bool has_family(FcPattern *m, const char *family) {
    FcChar8 *name;
    for (int i = 0; FcPatternGetString(m, FC_FAMILY, i, &name) == FcResultMatch; i++)
        if (strcasecmp((const char *)name, family) == 0) return true;
    return false;
}

// Whether the matched face is one of the families the pattern binds strongly.
bool is_named(FcPattern *p, FcPattern *m) {
    FcValue v;
    FcValueBinding binding;
    for (int i = 0; FcPatternGetWithBinding(p, FC_FAMILY, i, &v, &binding) == FcResultMatch; i++)
        if (binding == FcValueBindingStrong && v.type == FcTypeString &&
            has_family(m, (const char *)v.u.s))
            return true;
    return false;
}

// The best face for the pattern, or null. The pattern is destroyed; *named (when asked for)
// tells whether the face is the family asked for or one that fontconfig holds to be the
// same face under another name (a strongly bound alias such as Liberation Serif for Times).
FcPattern *match(FcPattern *p, bool *named = nullptr) {
    if (!p) return nullptr;
    FcResult result;
    FcPattern *m = FcFontMatch(nullptr, p, &result);
    if (named) *named = m && is_named(p, m);
    FcPatternDestroy(p);
    return m;
}

bool fill(FcPattern *m, FontMatch *out) {
    FcChar8 *file, *family;
    if (FcPatternGetString(m, FC_FILE, 0, &file) != FcResultMatch) return false;
    if (strlen((const char *)file) >= sizeof out->path) return false;
    snprintf(out->path, sizeof out->path, "%s", (const char *)file);
    out->index = 0;
    FcPatternGetInteger(m, FC_INDEX, 0, &out->index);
    out->family[0] = 0;
    if (FcPatternGetString(m, FC_FAMILY, 0, &family) == FcResultMatch)
        snprintf(out->family, sizeof out->family, "%s", (const char *)family);  // cut to fit
    int weight = FC_WEIGHT_REGULAR, slant = FC_SLANT_ROMAN;
    FcPatternGetInteger(m, FC_WEIGHT, 0, &weight);
    FcPatternGetInteger(m, FC_SLANT, 0, &slant);
    out->bold_face = weight >= FC_WEIGHT_DEMIBOLD;
    out->italic_face = slant != FC_SLANT_ROMAN;
    return true;
}

// The letters of the ANSI code page (its bytes 0xC0 to 0xFF, where every code page the
// program knows keeps its alphabet), as a fontconfig character set.
FcCharSet *code_page_letters() {
    FcCharSet *letters = FcCharSetCreate();
    const uint16_t *unicode = ansi_unicode();
    for (int byte = 0xC0; byte < 256; byte++)
        if (letters && unicode[byte]) FcCharSetAddChar(letters, unicode[byte]);
    return letters;
}

// How many of `letters` the matched face lacks.
int missing_letters(FcPattern *m, FcCharSet *letters) {
    FcCharSet *has = nullptr;
    if (FcPatternGetCharSet(m, FC_CHARSET, 0, &has) != FcResultMatch || !has)
        return (int)FcCharSetCount(letters);
    return (int)FcCharSetSubtractCount(letters, has);
}

// A face that lacks letters of the report's code page (a Latin face for a Cyrillic or Hebrew
// report) gives way to the face fontconfig finds with them, in the same family and pitch where
// it can; the face matched first stays when none has more of them. Takes `m`.
FcPattern *with_code_page_letters(FcPattern *m, const LOGFONTA *lf, const char *family,
                                  bool fixed) {
    FcCharSet *letters = code_page_letters();
    int missing = letters ? missing_letters(m, letters) : 0;
    if (missing > 0) {
        FcPattern *p = pattern_for(lf, family, fixed);
        if (p) FcPatternAddCharSet(p, FC_CHARSET, letters);
        FcPattern *other = match(p);
        if (other && missing_letters(other, letters) < missing) {
            FcPatternDestroy(m);
            m = other;
        } else if (other) {
            FcPatternDestroy(other);
        }
    }
    if (letters) FcCharSetDestroy(letters);
    return m;
}

}  // namespace

bool font_is_device_face(const char *face) { return strcasecmp(face, DEVICE_FONT_FACE) == 0; }

bool font_match(const LOGFONTA *lf, FontMatch *out) {
    char face[LF_FACESIZE + 1];
    memcpy(face, lf->lfFaceName, LF_FACESIZE);
    face[LF_FACESIZE] = 0;
    const char *family = face;
    for (const Alias &a : aliases)
        if (strcasecmp(a.windows, face) == 0) family = a.here;
    bool fixed = wants_fixed_pitch(lf, face);
    // The named face first, asked for without a pitch: fontconfig copies a requested spacing
    // into its answer, so a proportional face would come back marked fixed.
    bool named = false;
    FcPattern *m = *family ? match(pattern_for(lf, family, false), &named) : nullptr;
    if (m && named) {
        m = with_code_page_letters(m, lf, family, false);
        bool ok = fill(m, out);
        FcPatternDestroy(m);
        return ok;
    }
    // Missing (or no name at all): a face of the pitch and family asked for.
    if (m) FcPatternDestroy(m);
    m = match(pattern_for(lf, nullptr, fixed));
    if (m) m = with_code_page_letters(m, lf, nullptr, fixed);
    bool ok = m && fill(m, out);
    if (m) FcPatternDestroy(m);
    return ok;
}
