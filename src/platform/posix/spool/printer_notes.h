// Notes on why a printer is not there, for the user who set it up: a profile entry that was
// refused, a name that is no local printer while no scheduler answers. The Win32 calls can
// only hand back an error code; these lines say what lies behind it.
#pragma once

// Writes one note line (printf-style, without its line end) to the debug log and, when
// `to_stderr`, to stderr. Each distinct `key` is noted once per run, however often the
// printer is looked up again; after many distinct keys later notes are still written.
void printer_note(const char *key, bool to_stderr, const char *format, ...)
    __attribute__((format(printf, 3, 4)));

// Forgets which keys were noted (tests).
void printer_notes_reset_for_tests();
