// How each option is written for the reader: the word that stands for its value. The option
// help on stdout and the manual page both write options this way, so they list the same.
#pragma once

#include <cstddef>

#include "job/options.h"

// `-copies=n`, `-collate`, `-interactive[=none]` for the option of the table row `row`,
// cut to size - 1. False when the option has no value word here (a new option must get one).
bool OptionSyntaxText(const OptionEntry *row, char *out, size_t size);

// The word for the option's value ("n", "file"), "" for a flag, whose value plays no part;
// nullptr for an option that has no value word.
const char *OptionValueWord(const char *name);
