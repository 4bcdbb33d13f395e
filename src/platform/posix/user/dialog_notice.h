// The system's word to the user while the program waits inside a call (a print server that is
// restarting), shown where the user looks: in the progress box when the program has one up,
// else in a small window of its own on the desktop, or on the terminal's status line.
#pragma once

// Shows `text` until dialog_notice_end. With a modeless dialog up (the progress box), its
// status control shows `text` in place of its own, on the desktop and on the terminal's
// status line alike. Without one, the desktop face shows a window captioned "Pellmark" with
// `text`, and the terminal face its status line. A second call changes the text.
void dialog_notice(const char *text);

// Lets the desktop repaint while a notice is shown; call it about once a second during the
// wait, as the caller's thread does nothing else meanwhile.
void dialog_notice_pump();

// Ends the notice: the dialog's own status again, the notice window gone, or the terminal's
// line cleared.
void dialog_notice_end();
