// The terminal side of the dialog manager: the status line that stands for a modeless
// dialog, and Ctrl-C, Esc and Enter as its Cancel button (the default button).
#pragma once

// Draws "caption: text — Ctrl-C cancels" on stderr, replacing the line drawn before, when
// stderr is a terminal; does nothing otherwise. The line is cut to the terminal's width so
// that it can be redrawn in place.
void terminal_status_show(const char *caption, const char *text);
// Removes the status line, if one is drawn, so that other output starts on a clean line.
void terminal_status_clear();

// Catches SIGINT while a modeless dialog exists. The first Ctrl-C is remembered for the
// message queue; a second one ends the run as a termination signal does (the open document
// is cancelled first). Calling install twice keeps the first saved disposition.
// When stdin is the terminal in the foreground, its keys are read one by one without echo
// until remove (or the process ends, or Ctrl-C) gives the terminal its settings back.
void terminal_interrupt_install();
// Restores the disposition that install found. Harmless when nothing is installed.
void terminal_interrupt_remove();
// True once for each Ctrl-C caught, and each Esc or Enter typed, since the last call.
bool terminal_interrupt_take();
// Gives the terminal its usual settings (a line at a time, with echo) for a question asked
// while a dialog has its keys; true when it did. terminal_keys_resume(true) takes them again.
bool terminal_keys_pause();
void terminal_keys_resume(bool paused);
// Gives the terminal its settings back at once, for a run that ends by a signal
// (async-signal-safe).
void terminal_keys_restore();
