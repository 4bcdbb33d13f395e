// The value word of each option, shared by the option help and the manual page.
#include "job/option_syntax.h"

#include <cstdio>
#include <cstring>

namespace {

struct OptionSyntax {
    const char *name;
    const char *value;  // "": a flag
};

// OptionValueWord scans the rows in order, so only the first row with a given name is ever used.
const OptionSyntax option_syntax[] = {
    {"banner", ""},
    {"config", "file"},
    {"copies", "n"},
    {"date", "date"},
    {"disposition", "scratch|save"},
    {"format", "format"},
    {"form_ctl", "options"},
    {"form_id", "form"},
    {"form_name", "name"},
    {"mode", "mode"},
    {"notify", ""},
    {"priority", "n"},
    {"printer_ctl", "options"},
    {"printer_id", "printer"},
    {"printer_name", "name"},
    {"user", "name"},
    {"log", "file"},
    {"orientation", "portrait|landscape"},
    {"collate", ""},
    {"pitch", "points"},
    {"font", "face"},
    {"ruler", ""},
    {"width", "length"},
    {"length", "length"},
    {"interactive", ""},
    {"source", "source"},
    {"oem", ""},
    {"ansi", ""},
    {"raw", ""},
};

}  // namespace

// The match is exact and case-sensitive; a name missing from the table gives nullptr.
const char *OptionValueWord(const char *name) {
    for (const OptionSyntax &syntax : option_syntax)
        if (strcmp(syntax.name, name) == 0) return syntax.value;
    return nullptr;
}

bool OptionSyntaxText(const OptionEntry *row, char *out, size_t size) {
    char name[sizeof row->name + 1];
    // "%.*s" reads at most the field's bytes, so a name that fills the field without a terminator
    // still ends properly in `name`.
    snprintf(name, sizeof name, "%.*s", (int)sizeof row->name, row->name);
    const char *value = OptionValueWord(name);
    // With no value word the text is not written, and PrintOption then leaves the option out of
    // the usage.
    if (!value) return false;
    // -interactive alone shows the print dialog; =none is its one value.
    if (strcmp(name, "interactive") == 0)
        snprintf(out, size, "-interactive[=none]");
    else if (!value[0])
        snprintf(out, size, "-%s", name);
    else
        snprintf(out, size, "-%s=%s", name, value);
    // True even when snprintf cut the text to size - 1.
    return true;
}
