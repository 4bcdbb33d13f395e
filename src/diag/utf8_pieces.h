// Text that mixes the ANSI code page with UTF-8 names. On Windows the program keeps a name
// the ANSI code page cannot hold as UTF-8 (see file_names.h) and every other text in the
// ANSI code page, so one line of the debug log may hold both. These routines tell the UTF-8
// pieces apart by the names they came from, so that the whole line can be written as UTF-8.
#pragma once

#include <cstddef>
#include <string>

// Converts `length` bytes of ANSI code page text to UTF-8.
typedef std::string (*AnsiToUtf8)(const char *bytes, size_t length);

// The length of the UTF-8 piece at the start of `text`: the longest run of whole UTF-8
// characters, beginning with one outside ASCII, that occurs in one of the `count` `names`.
// 0 when `text` does not start with such a character or no name holds it. A run of ANSI
// bytes that happens to spell the same UTF-8 characters as a name is taken for that name.
size_t Utf8PieceAt(const char *text, const char *const *names, int count);

// `text` in UTF-8: its pieces of the `names` as they are, the bytes between them through
// `convert`. With no names every byte goes through `convert`.
std::string MixedTextToUtf8(const char *text, const char *const *names, int count,
                            AnsiToUtf8 convert);
