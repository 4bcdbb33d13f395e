// The forms of the command line that ask the program about itself instead of printing:
// `pellmark --version` and `pellmark --printers`. They are whole first arguments that select
// no option (an option is one dash and a name), so no host's command line changes meaning.
#pragma once

// Answers `--version` or `--printers` when it is the first argument (`argv[1]`) and returns
// true with the exit status in *status; false for any other command line, which then goes to
// the program. Output goes to stdout; a printer list that cannot ask the CUPS scheduler says
// so on stderr.
bool command_form(int argc, char **argv, int *status);
