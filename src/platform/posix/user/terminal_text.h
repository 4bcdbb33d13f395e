// Text bound for the terminal, made safe to show: bytes that a terminal would take as a
// command (an escape sequence in a file name can clear the screen or retitle the window)
// are shown escaped instead.
#pragma once

#include <cstddef>

// Copies `text` into `out` (`size` bytes, terminator included; a longer result is cut at a
// whole character or escape) with every control byte written as "\xNN": C0 controls, DEL,
// the C1 controls as UTF-8 (U+0080 to U+009F) and as single bytes 0x80 to 0x9F outside a
// UTF-8 sequence. Other bytes (UTF-8 characters, Windows-1252 letters) pass unchanged. With
// `line_breaks` a line feed, and a carriage return directly before one, pass too. Returns
// the length written.
size_t terminal_escape(const char *text, bool line_breaks, char *out, size_t size);
