// Names that reach a device rather than a file. On Windows "NUL", "CON", "PRN", "AUX",
// "COM1".."COM9" and "LPT1".."LPT9" are devices in every folder and with any extension
// ("nul.txt", "reports\aux.lst"): opening such a name opens the device, whose reads give
// nothing or wait for ever. A report, configuration file or log must be a disk file.
#pragma once

// True when `path` opens something that is not a disk file (a device, a pipe, a console), or
// does not open and is spelled as a reserved device name (a machine without that port or
// console fails the open, while the file beside it is never reached). Nothing is read from
// or written to it: the name is opened without access rights only to ask its type. False
// for a disk file, a folder, any other name that does not open (the caller's own open then
// fails with the system's error), and always on POSIX systems, whose opens refuse or never
// wait on such files themselves.
bool NamesDevice(const char *path);

// True when the last part of `path` is one of Windows' reserved device names, in any case,
// with or without an extension, trailing spaces or a colon: "nul.txt", "reports\AUX.lst",
// "com1", "LPT1:". False for a `\\?\` path, which Windows takes literally, and for names
// that only begin like one ("console.txt", "com10").
bool IsReservedDeviceName(const char *path);

// Says on stderr, and in the debug log when `to_log` (never for the log itself, which is not
// open yet), that `path`, a `what` ("configuration file", "debug log"), is not used because
// it names a device, and how to reach a file that really has such a name.
void SayDeviceRefused(const char *what, const char *path, bool to_log);
