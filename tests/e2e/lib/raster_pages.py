#!/usr/bin/env python3
"""What a raster printer would put on paper: reads an Apple raster (image/urf) or PWG raster
(image/pwg-raster) document and prints one line per page,

    page N: WIDTHxHEIGHT pixels at DPI dpi, PTS_W x PTS_H points, K lines of ink

where the lines of ink are the bands of pixel rows that hold anything but the page's
background: a page of text shows one band per printed text line. Exits 1 (with the reason on
stderr) for a document that is neither format or ends early."""
import struct
import sys


def decode_page(data, pos, width, height, bytes_per_pixel):
    """Decodes one page's rows (the PackBits-like coding both formats share). Returns the
    row indexes that hold ink and the position after the page."""
    rows = []
    background = None
    y = 0
    while y < height:
        if pos >= len(data):
            raise ValueError("the document ends inside a page (row %d of %d)" % (y, height))
        repeat = data[pos] + 1
        pos += 1
        line = bytearray()
        line_bytes = width * bytes_per_pixel
        while len(line) < line_bytes:
            code = data[pos]
            pos += 1
            if code == 0x80:  # the rest of the line is white
                line += b"\xff" * (line_bytes - len(line))
            elif code < 0x80:  # one pixel, repeated
                line += data[pos:pos + bytes_per_pixel] * (code + 1)
                pos += bytes_per_pixel
            else:  # literal pixels
                count = (257 - code) * bytes_per_pixel
                line += data[pos:pos + count]
                pos += count
        line = bytes(line[:line_bytes])
        if background is None:
            background = line[:bytes_per_pixel]
        ink = line != background * width
        for _ in range(repeat):
            if ink:
                rows.append(y)
            y += 1
    return rows, pos


def bands(rows):
    """Counts the runs of consecutive rows."""
    count = 0
    previous = None
    for row in rows:
        if previous is None or row != previous + 1:
            count += 1
        previous = row
    return count


def pages(data):
    """Yields (width, height, dpi, ink rows) per page."""
    if data.startswith(b"UNIRAST\0"):
        # A streamed document leaves the page count 0: pages run to the end.
        (count,) = struct.unpack(">I", data[8:12])
        pos = 12
        number = 0
        while pos < len(data) and (count == 0 or number < count):
            number += 1
            bpp, _cs, _duplex, _quality, _a, _b, width, height, dpi, _c, _d = struct.unpack(
                ">BBBBIIIIIII", data[pos:pos + 32])
            pos += 32
            rows, pos = decode_page(data, pos, width, height, bpp // 8)
            yield width, height, dpi, rows
    elif data[:4] in (b"RaS2", b"2SaR"):
        pos = 4
        while pos < len(data):
            header = data[pos:pos + 1796]
            pos += 1796
            dpi, _ = struct.unpack(">II", header[276:284])
            width, height, _mt, _bpc, bpp = struct.unpack(">IIIII", header[372:392])
            rows, pos = decode_page(data, pos, width, height, bpp // 8)
            yield width, height, dpi, rows
    else:
        raise ValueError("neither Apple raster nor PWG raster (starts %r)" % data[:8])


def main():
    with open(sys.argv[1], "rb") as f:
        data = f.read()
    try:
        for number, (width, height, dpi, rows) in enumerate(pages(data), 1):
            print("page %d: %dx%d pixels at %d dpi, %d x %d points, %d lines of ink" % (
                number, width, height, dpi, round(width * 72 / dpi), round(height * 72 / dpi),
                bands(rows)))
    except (ValueError, struct.error, IndexError) as error:
        print("raster_pages: %s: %s" % (sys.argv[1], error), file=sys.stderr)
        sys.exit(1)


main()
