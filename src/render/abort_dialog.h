// The progress dialog and the abort procedure.
#pragma once

#include "platform/windows_services.h"

extern int user_abort;
extern HWND progress_dialog;
extern HWND status_dialog;
// Calls of AbrtProc so far, by the system or the program itself: the composer tells from it
// whether the system gave the abort procedure a turn while a page printed.
extern long abort_turns;

// Exported by name from the program's module.
extern "C" INT_PTR CALLBACK AbrtDlgP(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
extern "C" BOOL CALLBACK AbrtProc(HDC dc, int error);

// Drops the keyboard and mouse input waiting in the thread's queue, so that a key or click
// meant for one report's progress dialog never reaches the next report's.
void DiscardDialogInput();
