// Message boxes that only a person at the screen answers, and only when one may be asked.
#pragma once

#include "platform/windows_services.h"

// Shows a message box, as MessageBoxA does, unless the job runs without windows
// (-interactive=none): then no box appears, its text goes to the debug log and stderr as
// "caption: text", and the answer is the one a dismissed box gives: Cancel where the box has
// it, else OK. A headless run never waits for a click.
int ShowMessageBox(const char *text, const char *caption, UINT type);
