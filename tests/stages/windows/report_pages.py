#!/usr/bin/env python3
"""Compares what the debug log announces with what was printed.

    report_pages.py LOG TEXT

LOG is the program's debug log, UTF-8 text (the report's lines converted from their code
page: ANSI, or OEM for reports printed with -ansi); TEXT is `pdftotext -layout` of the
printed document (pages separated by form feeds).

The log names each page ("Printing NAME (page N)") and each line ("GetLine returned TEXT"); a
line belongs to the page that is open when it is drawn. Overstrike is decoded as the printer
shows it (as the program decodes it). Lines are compared by their letters and digits
only: spacing, ruler-free punctuation and box drawing depend on the font and on the ANSI/OEM
translation, the words do not.

Prints one line per difference and a summary; exit status 0 when pages and lines agree.
"""
import re
import sys
import unicodedata

PAGE = re.compile(rb"^Printing (.*) \(page (\d+)\)$")
LINE = re.compile(rb"^GetLine returned (.*)$")


def decode_overstrike(line):
    """The characters the printer shows: BS "_" underlines and BS c after c emboldens the
    character before (no new character); BS "m" or BS "w" is a middle dot; any other BS is
    dropped."""
    out = []
    i = 0
    while i < len(line):
        if line[i] != "\b":
            out.append(line[i])
            i += 1
            continue
        i += 1
        d = line[i] if i < len(line) else ""
        if d == "_" or (out and out[-1] == d):
            i += 1
        elif d in ("m", "w"):
            out.append("\u00b7")
            i += 1
    return "".join(out)


def words(text):
    """Letters and digits only, accents kept, case kept."""
    text = unicodedata.normalize("NFC", text)
    return "".join(ch for ch in text if ch.isalnum())


def log_pages(path):
    """Pages as lists of compared lines, from the debug log."""
    pages = []
    pending = None
    with open(path, "rb") as log:
        for raw in log.read().split(b"\n"):
            raw = raw.rstrip(b"\r")
            line = LINE.match(raw)
            if line:
                if pending is not None and pages:
                    pages[-1].append(pending)
                pending = words(decode_overstrike(line.group(1).decode("utf-8", "replace")))
                continue
            if raw == b"GetLine found CTL_EOF" or raw == b"Skipping initial FORM_FEED":
                pending = None
                continue
            page = PAGE.match(raw)
            if page:
                pages.append([])
    if pending is not None and pages:
        pages[-1].append(pending)
    return [[line for line in page if line] for page in pages]


def printed_pages(path):
    with open(path, encoding="utf-8", errors="replace") as text:
        pages = text.read().split("\f")
    if pages and not pages[-1].strip():
        pages.pop()
    return [[w for w in (words(line) for line in page.split("\n")) if w] for page in pages]


def main():
    log, text = sys.argv[1:3]
    announced = log_pages(log)
    printed = printed_pages(text)
    faults = 0
    if len(announced) != len(printed):
        print(f"pages: expected {len(announced)} (debug log), got {len(printed)} (printed)")
        faults += 1
    for number, (want, got) in enumerate(zip(announced, printed), start=1):
        if want != got:
            faults += 1
            print(f"page {number}: expected {len(want)} lines, got {len(got)}")
            for index in range(max(len(want), len(got))):
                w = want[index] if index < len(want) else "(none)"
                g = got[index] if index < len(got) else "(none)"
                if w != g:
                    print(f"  line {index + 1}: expected {w!r}, got {g!r}")
                    break
    lines = sum(len(page) for page in announced)
    print(f"{len(announced)} pages, {lines} lines announced; {len(printed)} pages printed")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
