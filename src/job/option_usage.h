// `pellmark --help`: the usage and every option with its value and description, on stdout,
// for a terminal; the option help dialog of a run without arguments stays as it is.
#pragma once

#include <cstdio>

// True when the command line is `pellmark --help ...`: a whole first argument that selects
// no option, so no host's command line means it.
bool IsHelpRequest(int count, char **arguments);

// Writes the usage to `out`, the options in the option help's order. Result: 0 when it was
// written whole, 1 when the stream failed (a closed or full stdout).
int PrintOptionUsage(FILE *out);
