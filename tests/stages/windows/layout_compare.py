#!/usr/bin/env python3
"""Compares the layout of one report printed by the Linux build and by the Windows build.

    layout_compare.py [--translated] PITCH LINUX.pdf WINDOWS.ps

With --translated (a report whose characters went through the OEM-to-ANSI tables, which
differ between Wine and this program for the box-drawing characters) the lines need only be
as long; every character must still be in the same place.

Both documents (300 dpi, the report font Liberation Mono at PITCH points) go through
Ghostscript: its text device gives every character with its page, baseline, horizontal place
and font, and a 100-dpi greyscale rendering shows the underlines. They must have the same
pages, the same lines on each page (baselines within 1.5 points), the same characters on
each line, bold where the other is bold and underlined where the other is underlined.

Columns: the Linux build puts every character on the grid of the font's average width, as
GDI's whole-unit advances do. Wine starts each run (TextOutA) on that grid too, but its
PostScript lets the glyphs of a run advance by the face's exact width (0.60009 em instead of
the rounded cell), so a Windows character must be on the grid or follow the character before
it by that width; either way within 1.5 points of where its column puts it.
Prints one line per difference (at most 20) and a summary line
"pages P, lines L, characters C" on success; exit status 1 when they differ.
"""
import html
import os
import re
import subprocess
import sys
import tempfile

SPAN = re.compile(r'<span bbox="[^"]*" font="([^"]*)" size="([\d.]+)">')
CHAR = re.compile(r'<char bbox="(-?[\d.]+) (-?[\d.]+) (-?[\d.]+) (-?[\d.]+)" c="(.*?)"/>')
TOLERANCE = 1.5  # points
DPI = 100


def characters(path):
    """[[(baseline, x0, x1, c, bold, size)] per page] from Ghostscript's text device, and
    the page height when the text runs up the page (a landscape page that PostScript draws
    rotated on a portrait sheet, as Wine does), else None. Rotated characters are turned
    back: their baseline is their x, their place along the line the height above them."""
    out = subprocess.run(
        ["gs", "-q", "-dNOPAUSE", "-dBATCH", "-dSAFER", "-sDEVICE=txtwrite", "-dTextFormat=0",
         "-sOutputFile=-", path], capture_output=True, text=True, errors="replace", timeout=300)
    sheet = re.search(rb"/PageSize\s*\[\s*([\d.]+)\s+([\d.]+)\s*\]", open(path, "rb").read())
    height = float(sheet.group(2)) if sheet else 842.0
    pages, font, size, rotated = [], "", 0.0, None
    for line in out.stdout.splitlines():
        if line.startswith("<page"):
            pages.append([])
            continue
        m = SPAN.search(line)
        if m:
            font, size = m.group(1), float(m.group(2))
            continue
        m = CHAR.search(line)
        if m and pages:
            c = html.unescape(m.group(5))
            x0, y0, x1, y1 = (float(m.group(i)) for i in range(1, 5))
            if x0 == x1 and y0 != y1:
                rotated = height
                x0, y0, x1 = height - y0, x0, height - y1
            pages[-1].append((y0, x0, x1, c, "Bold" in font, size))
    return pages, rotated


def renderings(path, folder, name):
    """[(width, height, bytes)] of the pages rendered at DPI without antialiasing."""
    prefix = os.path.join(folder, name)
    subprocess.run(["gs", "-q", "-dNOPAUSE", "-dBATCH", "-dSAFER", "-sDEVICE=pgmraw",
                    f"-r{DPI}", "-dTextAlphaBits=1", "-dGraphicsAlphaBits=1",
                    f"-sOutputFile={prefix}-%03d.pgm", path], capture_output=True, timeout=300)
    out, n = [], 1
    while os.path.exists(f"{prefix}-{n:03d}.pgm"):
        data = open(f"{prefix}-{n:03d}.pgm", "rb").read()
        fields, pos = [], 0
        while len(fields) < 4:
            while data[pos:pos + 1].isspace():
                pos += 1
            if data[pos:pos + 1] == b"#":  # a comment runs to the end of its line
                pos = data.index(b"\n", pos)
                continue
            start = pos
            while not data[pos:pos + 1].isspace():
                pos += 1
            fields.append(data[start:pos])
        out.append((int(fields[1]), int(fields[2]), data[pos + 1:]))
        n += 1
    return out


def bars(image, rotated, baseline, size, left, cell):
    """The underline bars under one line as column ranges [(first, last)]: dark runs at
    least two cells long on a pixel row under the baseline, above the next line's capitals
    (glyph feet and tops stop at their cell's edges; a bar runs through its run's cells). On a rotated page the rows are pixel
    columns of the portrait rendering."""
    w, h, px = image

    def dark(x, row):  # (x, row) in the page's own orientation
        if rotated is not None:
            x, row = row, int(rotated * DPI / 72) - x
        return 0 <= x < w and 0 <= row < h and px[row * w + x] < 128

    width = w if rotated is None else h
    shortest = 2 * cell * DPI / 72
    found = []
    for row in range(int(baseline * DPI / 72) + 1, int((baseline + 0.45 * size) * DPI / 72) + 1):
        start = None
        for x in range(width + 1):
            on = x < width and dark(x, row)
            if on and start is None:
                start = x
            elif not on and start is not None:
                if x - start >= shortest:
                    first = round((start * 72 / DPI - left) / cell)
                    last = round((x * 72 / DPI - left) / cell) - 1
                    if not any(abs(f - first) <= 1 and abs(l - last) <= 1 for f, l in found):
                        found.append((first, last))
                start = None
    return sorted(found)


def same_bars(a, b):
    """Whether two lists of bars agree, each end within one column (Wine's runs drift)."""
    return len(a) == len(b) and all(
        abs(x[0] - y[0]) <= 1 and abs(x[1] - y[1]) <= 1 for x, y in zip(a, b))


def lines_of(page):
    """The page's characters as lines: [(baseline, [chars sorted by x])]."""
    lines = []
    for ch in sorted(page, key=lambda c: (c[0], c[1])):
        if lines and abs(lines[-1][0] - ch[0]) <= TOLERANCE:
            lines[-1][1].append(ch)
        else:
            lines.append((ch[0], [ch]))
    return [(y, sorted(chars, key=lambda c: c[1])) for y, chars in lines]


def grid(pitch):
    """(cell, Wine's advance) in points for Liberation Mono at PITCH points on 300 dpi."""
    em = (pitch * 300 + 36) // 72  # -MulDiv(pitch, 300, 72)
    return round(1229 * em / 2048) * 72 / 300, 1229 * em / 2048 * 72 / 300


def check_line(where, ca, cb, left, cell, advance, report):
    """Compares one line's characters; result: the count compared."""
    anchor = None  # (column, x) of the last Windows character on the grid
    for a, b in zip(ca, cb):
        column = round((a[1] - left) / cell)
        on_grid = left + column * cell
        if abs(a[1] - on_grid) > TOLERANCE:
            report(f"{where} {a[3]!r}: Linux x {a[1]} off the grid (column {column}: {on_grid:.1f})")
            return 0
        if abs(b[1] - on_grid) <= TOLERANCE:
            anchor = (column, b[1])
        elif anchor is None or abs(b[1] - (anchor[1] + (column - anchor[0]) * advance)) > TOLERANCE:
            report(f"{where} {a[3]!r}: Windows x {b[1]}, expected column {column} at {on_grid:.1f}")
            return 0
        if a[3].strip() and a[4] != b[4]:
            report(f"{where} {a[3]!r} column {column}: bold on Linux {a[4]}, Windows {b[4]}")
            return 0
    return len(ca)


def compare(pitch, linux, windows, report, same_text=True):
    cell, advance = grid(pitch)
    if len(linux) != len(windows):
        report(f"pages: Linux {len(linux)}, Windows {len(windows)}")
    (linux, linux_rotated), (windows, windows_rotated) = linux, windows
    left = min((c[1] for page, _ in linux for c in page), default=0)
    totals = [0, 0, 0]
    for n, ((pa, ia), (pb, ib)) in enumerate(zip(linux, windows), 1):
        la, lb = lines_of(pa), lines_of(pb)
        totals[0] += 1
        if len(la) != len(lb):
            report(f"page {n}: Linux {len(la)} lines, Windows {len(lb)}")
        for k, ((ya, ca), (yb, cb)) in enumerate(zip(la, lb), 1):
            totals[1] += 1
            ta, tb = "".join(c[3] for c in ca), "".join(c[3] for c in cb)
            where = f"page {n} line {k}"
            if (ta.rstrip() != tb.rstrip()) if same_text else (len(ta.rstrip()) != len(tb.rstrip())):
                report(f"{where}: Linux {ta!r}, Windows {tb!r}")
                continue
            if abs(ya - yb) > TOLERANCE:
                report(f"{where}: baseline Linux {ya}, Windows {yb}")
            totals[2] += check_line(where, ca, cb, left, cell, advance, report)
            size = ca[0][5]
            ua = bars(ia, linux_rotated, ya, size, left, cell)
            ub = bars(ib, windows_rotated, yb, size, left, cell)
            if not same_bars(ua, ub):
                report(f"{where}: underlined columns on Linux {ua}, Windows {ub}")
    return totals


def main():
    args = sys.argv[1:]
    same_text = "--translated" not in args
    args = [a for a in args if a != "--translated"]
    pitch, linux_path, windows_path = int(args[0]), args[1], args[2]
    problems = []

    def report(text):
        problems.append(text)

    with tempfile.TemporaryDirectory() as folder:
        linux_text, linux_rotated = characters(linux_path)
        windows_text, windows_rotated = characters(windows_path)
        linux = list(zip(linux_text, renderings(linux_path, folder, "linux")))
        windows = list(zip(windows_text, renderings(windows_path, folder, "windows")))
        if not linux or not windows:
            print(f"no pages: Linux {len(linux)}, Windows {len(windows)}")
            return 1
        pages, lines, chars = compare(pitch, (linux, linux_rotated), (windows, windows_rotated),
                                      report, same_text)
    for text in problems[:20]:
        print(text)
    if problems:
        return 1
    print(f"pages {pages}, lines {lines}, characters {chars}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
