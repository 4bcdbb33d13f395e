// Users who know lp and lpr type their options here too: "-d office" reads as two arguments,
// an option Pellmark does not have and a report named "office". When such a report is
// missing, the hint says how Pellmark spells what they meant.
#pragma once

#include <cstddef>

// Writes into `hint` (cut to `size` - 1) the Pellmark way of saying what the argument
// `previous` followed by `report` meant as lp or lpr options, e.g. "to choose a printer:
// -printer_id=office"; `previous` is null for the first argument. False, with an empty hint,
// when the two do not look like an lp habit.
bool LpHabitHint(const char *previous, const char *report, char *hint, size_t size);

// The hint for a report argument that names a printer (`pellmark office r.txt`).
void PrinterHint(const char *report, char *hint, size_t size);
