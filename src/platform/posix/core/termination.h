// Ending the run on SIGTERM, SIGHUP and SIGINT without leaving half a document behind.
//
// The handler only records the signal and wakes a pipe (async-signal-safe). While no
// document output is open it ends the process at once, the usual way for that signal. While
// one is open, the printing path notices the signal (at the abort checks, in every write to a
// file, command or CUPS job, in a report read that waits), cancels the document as Cancel
// does, and then ends the process with the signal's default disposition.
#pragma once

// Installs the handlers. Signals that the process was started with ignored stay ignored
// (a run under nohup keeps running when the terminal goes away).
void termination_install();

// The signal caught and not yet acted on, or 0.
int termination_pending();

// A descriptor that polls readable once a signal was caught, or -1 before install.
int termination_fd();

// Records `signal` as the handler would: for another handler (the dialog's Ctrl-C) that
// hands a signal on. Async-signal-safe.
void termination_catch(int signal);

// Output that must be cancelled before the process ends: opened and closed by the sinks.
// While the count is above zero the handler leaves ending to the printing path.
void termination_output_opened();
void termination_output_closed();

// Ends the process for the pending signal, if any: clears the status line, says on stderr
// that the document was cancelled, restores the default disposition and raises the signal.
// Returns only when no signal is pending.
void termination_finish();
