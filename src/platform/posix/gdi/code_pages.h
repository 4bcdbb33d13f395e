// The code pages of the program's single-byte text: the ANSI code page that reports, titles
// and dialog texts are written in, and the OEM code page that -oem and -ansi translate to and
// from. Chosen once per process: $PELLMARK_CODEPAGE (e.g. 1250, 1251, 866), else `codepage=`
// under [pellmark] in the profile, else 1252; the OEM page is the ANSI page's DOS pair
// (1250-852, 1251-866, 1252-850, 1253-737, 1254-857, 1255-862, 1256-720, 1257-775) unless
// `oemcodepage=` under [pellmark] names another. The byte meanings come from the C library's
// converters (iconv); a code page it has no converter for is replaced by 1252 (ANSI) or by
// the pair of the ANSI page's (OEM), and for the OEM page lacking both, by the ANSI page.
#pragma once

#include <cstdint>

// The code page numbers in force.
int ansi_code_page();
int oem_code_page();

// The ANSI code page as Unicode: 256 entries, 0 for bytes the code page leaves undefined.
const uint16_t *ansi_unicode();

// CharToOemA's and OemToCharA's byte tables. Bytes below 0x80 are the same in both; a
// character the other code page lacks gets the C library's nearest spelling (its first byte:
// the letter without its accent, a plain quote, + - | for box drawing), else "?".
const unsigned char *ansi_to_oem_table();
const unsigned char *oem_to_ansi_table();

// Forgets the code pages, so that the next use chooses them again (tests).
void code_pages_reload_for_tests();
