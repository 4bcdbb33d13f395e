// Writes the manual page: copies the hand-written page and puts the option list in place of
// its marker line, built from the program's own option table and help texts (the same rows
// and paper names the option help lists), so that the page and the program never disagree.
//
//   pellmark_manual TEMPLATE OUTPUT
//
// Exit status 0 when OUTPUT was written whole, 1 otherwise (a half-written OUTPUT is removed).
#include <cstdio>
#include <cstring>

#include "job/option_syntax.h"
#include "job/options.h"
#include "printer/paper_tables.h"

namespace {

const char OPTION_LIST_MARKER[] = "@PELLMARK_OPTION_LIST@\n";
const int CODE_FORM_ID = 14;  // the form_id option lists the paper forms
const int CODE_SOURCE = 24;   // the source option lists the paper sources
const size_t LINE_SIZE = 1024;

// Writes text with the characters roff would read as its own escaped: a backslash, a hyphen
// (a minus in option names and examples, so that it copies and searches as "-"), and a
// period or apostrophe at the start of a line, which would make a request of it.
void PutRoffText(FILE *out, const char *text, bool line_start) {
    for (const char *c = text; *c; c++) {
        if (line_start && (*c == '.' || *c == '\'')) fputs("\\&", out);
        line_start = false;
        if (*c == '\\')
            fputs("\\e", out);
        else if (*c == '-')
            fputs("\\-", out);
        else
            fputc(*c, out);
    }
}

// A name as the option takes it: between double quotes when it holds a space. A name is never
// broken or hyphenated (a reader could not tell a break from a hyphen of the name), so its
// spaces are unbreakable and the lists of names are set ragged.
void PutPaperName(FILE *out, const char *name, bool last) {
    const char *quote = strchr(name, ' ') ? "\\(dq" : "";
    fprintf(out, "\\%%%s", quote);
    for (const char *c = name; *c; c++) {
        char one[2] = {*c, '\0'};
        if (*c == ' ')
            fputs("\\ ", out);
        else
            PutRoffText(out, one, false);
    }
    fputs(quote, out);
    fputs(last ? ".\n" : ",\n", out);
}

// One entry: the option as it is written, then its help text. -interactive alone shows the
// print dialog and takes =none as its one value. Returns 0 when the option has no syntax.
int PutOption(FILE *out, const OptionEntry *row) {
    char name[sizeof row->name + 1];
    snprintf(name, sizeof name, "%.*s", (int)sizeof row->name, row->name);
    // The value words are the option help's own (job/option_syntax.cpp).
    const char *value = OptionValueWord(name);
    if (!value) {
        fprintf(stderr, "pellmark_manual: option %s has no value word on the page\n", name);
        return 0;
    }
    fputs(".TP\n", out);
    if (strcmp(name, "interactive") == 0)
        fputs(".BR \\-interactive [ =none ]\n", out);
    else if (!value[0])
        fprintf(out, ".B \\-%s\n", name);
    else
        fprintf(out, ".BI \\-%s= %s\n", name, value);
    PutRoffText(out, row->description ? row->description : "", true);
    fputs("\n", out);
    return 1;
}

// The option list in the table's stored order (the order of the option help), with the
// paper names under form_id and source. Returns 0 when an option could not be written.
int PutOptionList(FILE *out) {
    for (int i = 0; i < OPTION_COUNT; i++) {
        const OptionEntry *row = &option_table[i];
        if (!PutOption(out, row)) return 0;
        if (row->code == CODE_FORM_ID) {
            fputs(".br\n.ad l\nPaper forms, matched ignoring case:\n", out);
            for (const PaperForm *form = paper_forms; form->name; form++)
                PutPaperName(out, form->name, form[1].name == nullptr);
            fputs(".ad\n", out);
        }
        if (row->code == CODE_SOURCE) {
            fputs(".br\n.ad l\nPaper sources, matched ignoring case (or a bin number):\n", out);
            for (const PaperSource *bin = paper_sources; bin->name; bin++)
                PutPaperName(out, bin->name, bin[1].name == nullptr);
            fputs(".ad\n", out);
        }
    }
    return 1;
}

// Copies the template, the marker line replaced by the option list. Lines longer than the
// buffer arrive in pieces and are copied piece by piece; only a whole line can be the
// marker. Returns 1 when the marker was found once and the list was written whole.
int WritePage(FILE *in, FILE *out) {
    char line[LINE_SIZE];
    int markers = 0;
    bool line_start = true;
    while (fgets(line, sizeof line, in)) {
        size_t length = strlen(line);
        bool whole = length > 0 && line[length - 1] == '\n';
        if (line_start && strcmp(line, OPTION_LIST_MARKER) == 0) {
            if (!PutOptionList(out)) return 0;
            markers++;
        } else {
            fputs(line, out);
        }
        line_start = whole;
    }
    if (ferror(in)) return 0;
    if (markers != 1) fprintf(stderr, "pellmark_manual: %d option list markers\n", markers);
    return markers == 1;
}

}  // namespace

int main(int argc, char **argv) {
    if (argc != 3) {
        fprintf(stderr, "usage: pellmark_manual TEMPLATE OUTPUT\n");
        return 1;
    }
    FILE *in = fopen(argv[1], "r");
    if (!in) {
        perror(argv[1]);
        return 1;
    }
    FILE *out = fopen(argv[2], "w");
    if (!out) {
        perror(argv[2]);
        fclose(in);
        return 1;
    }
    int written = WritePage(in, out);
    fclose(in);
    if (fclose(out) != 0) written = 0;
    if (!written) {
        remove(argv[2]);
        return 1;
    }
    return 0;
}
