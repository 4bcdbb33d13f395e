// What became of each report, said once per report: one line on stderr and the same line in
// the debug log. A host that reads neither loses nothing; a person at a terminal learns why
// a report was not printed, where a printed one went, and why one was kept.
#pragma once

// Starts a report's account: the next outcome said is the report's one line.
void OutcomeBegin(const char *report);

// The report was kept rather than printed or deleted. `cause` is words, e.g. "another
// program still has it open for writing" or the system's error text. Says
// "Kept REPORT: CAUSE". Only the first outcome of a report is said; later ones are dropped.
void OutcomeKept(const char *report, const char *cause);

// The report was not printed (missing, refused, cancelled, the printer failed) and there is
// nothing to keep or delete. Says "REPORT: CAUSE".
void OutcomeNotPrinted(const char *report, const char *cause);

// The report was printed: says "REPORT: N pages to WHERE" ("1 page" for one), where WHERE is
// the output file's path or the printer's name with its job ("office (job 42)").
void OutcomePrinted(const char *report, int pages, const char *where);

// A remark about how the report printed (lines cut, printer codes printed as text), said on
// stderr and in the log as "REPORT: REMARK". Remarks are not outcomes: any number may come,
// and the report's outcome line is still said after them.
void OutcomeRemark(const char *report, const char *remark);

// True once an outcome line has been said for the current report.
bool OutcomeSaid();
