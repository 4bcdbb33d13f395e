// File names as the host passes them. A Windows host may start the program with a Unicode
// command line whose names the system's ANSI code page cannot hold ("Отчёт.txt"). Such an
// argument is kept as UTF-8 and the files it names are opened by their wide names; every
// other argument stays in the ANSI code page, as the rest of the program expects.
#pragma once

#include <filesystem>
#include <string>

#include "platform/windows_services.h"

// The command line's arguments, program name first. On Windows they are read as wide
// characters (GetCommandLineW, CommandLineToArgvW): an argument the ANSI code page holds is
// passed on in that code page, one it cannot hold as UTF-8, remembered for NameIsUtf8. When
// the wide command line cannot be read, and on other systems, the C runtime's arguments.
// The strings live to the end of the process.
char **CommandLineArguments(int *count);

// True when `name` (a report, configuration file or log name) is UTF-8 text taken from an
// argument that the ANSI code page could not hold. Always false on POSIX systems, where
// names are bytes.
bool NameIsUtf8(const char *name);

// `text` (a line for the debug log) in UTF-8. On Windows the pieces of it that are names
// kept as UTF-8 stay as they are and the rest is taken as the ANSI code page, or the OEM code
// page when `oem`; elsewhere the bytes as they are.
std::string LogTextUtf8(const char *text, bool oem);

// The name as a path for std::filesystem: on Windows converted to wide characters from
// UTF-8 or the ANSI code page as NameIsUtf8 says (an empty path when it does not convert);
// elsewhere the bytes as they are.
std::filesystem::path FileNamePath(const char *name);

// Opens `name` for reading as _lopen(name, OF_READ) does, by its wide name when it is UTF-8.
// HFILE_ERROR with the last error set when it does not open.
HFILE OpenForReading(const char *name);

// Opens the existing file `name` as CreateFileA(name, access, share, ...) does, by its wide
// name when it is UTF-8. INVALID_HANDLE_VALUE with the last error set when it does not open.
HANDLE OpenNamedFile(const char *name, DWORD access, DWORD share);

// Starts the document titled `name` on `dc`: StartDocA, or StartDocW with the wide name when
// it is UTF-8, so that the spooler shows the real name. `output` names the file the document
// goes to instead of the printer (lpszOutput); null or empty for the printer. The call's own
// result.
int StartNamedDoc(HDC dc, const char *name, const char *output);
