// The usage text of `pellmark --help`, built from the option table and the paper tables so
// that it lists what the program takes.
#include "job/option_usage.h"

#include <cstring>

#include "job/option_syntax.h"
#include "job/options.h"
#include "printer/paper_tables.h"

namespace {

const int SYNTAX_COLUMN = 24;  // descriptions start here, or on the next line
const int LINE_WIDTH = 79;     // lines end before this column

const char USAGE_HEAD[] =
    "Usage: pellmark [-option=value | /option=value | report-file]...\n"
    "       pellmark --help | --version | --printers\n"
    "\n"
    "Prints each report file at once, with the options given before it, and says\n"
    "on stderr where it went or why it was not printed. An option's name may be\n"
    "shortened while it takes no value (-c is -collate); -config=FILE reads more\n"
    "options from FILE.\n"
    "\n"
    "Options:\n";

const char USAGE_TAIL[] =
    "\n"
    "  --help                show this help and exit\n"
    "  --version             show the version and the libraries in use and exit\n"
    "  --printers            list the printers a report can go to, the default\n"
    "                        marked, and exit\n"
    "\n"
    "Profile ([pellmark] section of win.ini): quiet=1 says nothing on stderr for a\n"
    "printed report. See pellmark(1) for the other keys.\n"
    "\n"
    "Exit status: 0 once the arguments were worked through, whether or not each\n"
    "report printed (stderr and the debug log say what became of each); 1 when\n"
    "--help, --version or --printers could not write their answer.\n";

// Writes `text` from column SYNTAX_COLUMN on, broken at blanks before LINE_WIDTH; a word
// longer than a line stands on a line of its own. `column` is where the output stands.
void PrintWrapped(FILE *out, const char *text, int column) {
    const char *p = text;
    while (*p) {
        int room = LINE_WIDTH - SYNTAX_COLUMN;
        int length = (int)strlen(p);
        int take = length;
        if (length > room) {
            take = room;
            while (take > 0 && p[take] != ' ') take--;
            if (take == 0) take = (int)strcspn(p, " ");
        }
        fprintf(out, "%*s%.*s\n", SYNTAX_COLUMN - column, "", take, p);
        column = 0;
        p += take;
        while (*p == ' ') p++;
    }
    if (column > 0) fputc('\n', out);
}

// One option: its syntax, then its description from the column on (on the next line when
// the syntax is too long).
void PrintOption(FILE *out, const OptionEntry *row) {
    char syntax[64];
    if (!OptionSyntaxText(row, syntax, sizeof syntax)) return;
    int width = fprintf(out, "  %s", syntax);
    if (width >= SYNTAX_COLUMN) {
        fputc('\n', out);
        width = 0;
    }
    PrintWrapped(out, row->description ? row->description : "", width);
}

// The names of a table, comma-separated, wrapped before 80 columns.
template <typename Row>
void PrintNames(FILE *out, const char *title, const Row *rows) {
    fprintf(out, "\n%s\n ", title);
    int column = 1;
    for (const Row *row = rows; row->name; row++) {
        bool quote = strchr(row->name, ' ') != nullptr;
        int length = (int)strlen(row->name) + (quote ? 2 : 0) + 2;
        if (column + length > LINE_WIDTH) {
            fputs("\n ", out);
            column = 1;
        }
        fprintf(out, " %s%s%s%s", quote ? "\"" : "", row->name, quote ? "\"" : "",
                row[1].name ? "," : "\n");
        column += length;
    }
}

}  // namespace

bool IsHelpRequest(int count, char **arguments) {
    return count >= 2 && strcmp(arguments[1], "--help") == 0;
}

int PrintOptionUsage(FILE *out) {
    fputs(USAGE_HEAD, out);
    // The rows in the option help's order: the stored order, until the start-up sort.
    for (int i = 0; i < OPTION_COUNT; i++) PrintOption(out, &option_table[i]);
    PrintNames(out, "Paper forms for -form_id, matched ignoring case:", paper_forms);
    PrintNames(
        out, "Paper sources for -source, matched ignoring case (or a bin number):", paper_sources);
    fputs(USAGE_TAIL, out);
    return fflush(out) == 0 && !ferror(out) ? 0 : 1;
}
