// The print dialog on the desktop: GTK's own print dialog over the choices of the print form.
#pragma once

#include "comdlg/print_form.h"

// Shows GTK's print dialog (CUPS queues on its General tab, Pellmark's built-in and profile
// printers on a tab of their own) starting from `choices`, and writes back the printer,
// copies, collation, paper and orientation chosen, marking those that changed. A change of
// printer first fits the settings to the new printer (`switched`); what the user set in the
// dialog then applies over them. Must be called only once the desktop face has started GTK.
// Result: true when the user pressed Print.
bool print_dialog_gtk_run(PrintChoices *choices, PrinterCheck exists, PrinterSwitch switched);
