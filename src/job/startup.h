// Start-up and the job loop.
#pragma once

#include "job/print_job.h"

// Written once at start-up, only read afterwards.
extern HINSTANCE app_instance;
extern DWORD platform_id;  // dwPlatformId of GetVersionExA: 0 is Win32s

// True when a command-line argument is an option rather than a report file name.
bool IsOptionArgument(const char *argument);
// Walks the argument vector (`count` elements, the first the program itself).
void ProcessArguments(char **arguments, int count);
// The command-line argument before the report being printed now; null for the first
// argument or outside the argument loop. A missing report's hint reads lp habits from it.
const char *PreviousArgument();
// Applies the disposition to the report just printed.
void DisposeReport(PrintJob *job);
// True when `path` names the configuration file of the running job (the same file, also
// through a link): no printer may write a document over it.
bool IsJobConfigFile(const char *path);
// True once the job asked for no windows (-interactive=none): message boxes are then not
// shown (see diag/message_boxes.h).
bool RunWithoutWindows();
