// Document titles from report names: a name whose bytes are valid UTF-8 is read as UTF-8,
// any other as Windows-1252 (the program's own character set), so that a title shows the
// name the user sees in either case.
#pragma once

#include <cstddef>
#include <cstdint>

// The name as UTF-16 code units (pairs for characters beyond U+FFFF), whole characters only,
// at most `max` units. Result: the count written.
int doc_title_utf16(const char *name, uint16_t *units, int max);

// The name as UTF-8 in `out` (`size` bytes with the terminator; cut at a whole character).
// Control characters become '?', so the text can stand on one line of a document header.
void doc_title_utf8(const char *name, char *out, size_t size);
